// Stepping through the player's style choices (see OptionCycling.h).

#include "game/app/OptionCycling.h"

#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

namespace Solitaire {

int cycledIndex(unsigned index, unsigned count, int step)
{
    if (count == 0)
        return -1;
    // Signed 64-bit arithmetic lets a negative step go below zero instead of wrapping as an
    // unsigned sum would.
    const long long start = index < count ? (long long)index : 0;
    const long long size = (long long)count;
    // The remainder keeps the dividend's sign, so the size is added before the second one: with
    // four entries, -1 from index 0 gives -1, then 3, and +1 from index 3 gives 0.
    return int(((start + step) % size + size) % size);
}

void cycleBackground(StyleManager& styles, int step)
{
    const int index = cycledIndex(styles.indexOfBackground(styles.getBackground()), styles.getBackgroundCount(), step);
    if (index >= 0)
        styles.selectBackgroundByIndex(index);
}

void cycleKartensetSet(StyleManager& styles, int step)
{
    const int index =
        cycledIndex(styles.indexOfKartensetSet(styles.getKartensetSet()), styles.getKartensetSetCount(), step);
    if (index >= 0)
        styles.selectKartensetSetByIndex(unsigned(index));
}

void cycleCardBack(StyleManager& styles, int step)
{
    const int number = styles.getCardsBgNr();
    // A negative number counts as back 0, so a step of +1 from it selects back 1.
    styles.setCardsBgNr(cycledIndex(number < 0 ? 0u : unsigned(number), Kartenset::BACK_COUNT, step));
}

} // namespace Solitaire
