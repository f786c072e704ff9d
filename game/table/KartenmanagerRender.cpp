// The card manager's part in drawing and picking: it collects the table's piles, cards and
// background into a render list for the table renderer, and finds the card or pile under a
// point (a click) or under the held cards (a drop) with the same depth order the table is
// drawn in.
//
// [SECTION] Helpers
// [SECTION] Collecting
// [SECTION] Picking

#include "game/table/Kartenmanager.h"

#include "game/table/Background.h"
#include "game/table/Karte.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Solitaire {

// [SECTION] Helpers

namespace {

using Run = std::vector<std::pair<Karte*, int>>;

// The pick code of a found card: 3 with its pile, 1 without.
int foundKarte(Karte* found, Karte*& karte, Kartenstapel*& stapel)
{
    karte = found;
    stapel = found->getStapel();
    return stapel ? 3 : 1;
}

} // namespace

int Kartenmanager::nextRenderStamp()
{
    int stamp = int(std::uint32_t(Platform::tickCountMs()));
    // A stamp equal to the last one would keep depths computed before the table changed.
    if (stamp == m_renderStamp)
        stamp = m_renderStamp + 1;
    m_renderStamp = stamp;
    return stamp;
}

// [SECTION] Collecting

void Kartenmanager::addToRenderList(RenderContext& context, RenderList& list)
{
    list.stamp = nextRenderStamp();
    if (context.flags & RenderContext::FLAG_STAPEL) {
        for (Kartenstapel* stapel : m_stapel) {
            bool hidden = false;
            for (const StapelPos& pos : m_dynamicStapelPoses) {
                if (pos.name == stapel->getName() && !pos.drawIfLeer && stapel->isEmpty() &&
                    stapel->getClickOnLeer() == 0)
                    hidden = true;
            }
            if (!hidden)
                stapel->addToRenderList(context, list);
        }
    }
    if (context.flags & RenderContext::FLAG_KARTEN) {
        for (Karte* karte : m_karten)
            karte->addToRenderList(context, list);
    }
    if (context.flags & RenderContext::FLAG_BACKGROUND) {
        if (Background* background = StyleManager::getInstance()->getBackground())
            background->addToRenderList(context, list);
    }
}

// [SECTION] Picking

int Kartenmanager::pickAt(const PickArea& area, Karte*& karte, Kartenstapel*& stapel, const Run& excluded)
{
    return pickAt(area, pickOrder(area.camera), karte, stapel, excluded);
}

Kartenmanager::PickOrder Kartenmanager::pickOrder(SolitaireCamera* camera)
{
    RenderContext context(nullptr, camera);
    PickOrder order;

    RenderList karten;
    karten.stamp = nextRenderStamp();
    for (Karte* k : m_karten)
        k->addToRenderList(context, karten);
    karten.sortByDepth();
    const std::vector<RenderListEntry>& kartenEntries = karten.getEntries();
    for (auto it = kartenEntries.rbegin(); it != kartenEntries.rend(); ++it)
        order.karten.push_back(static_cast<Karte*>(it->getObjekt()));

    RenderList piles;
    for (Kartenstapel* s : m_stapel)
        s->addToRenderList(context, piles);
    const std::vector<RenderListEntry>& pileEntries = piles.getEntries();
    for (auto it = pileEntries.rbegin(); it != pileEntries.rend(); ++it)
        order.stapel.push_back(static_cast<Kartenstapel*>(it->getObjekt()));
    return order;
}

int Kartenmanager::pickAt(const PickArea& area, const PickOrder& order, Karte*& karte, Kartenstapel*& stapel,
                          const Run& excluded)
{
    karte = nullptr;
    stapel = nullptr;
    for (Karte* k : order.karten) {
        if (!inRun(excluded, k) && k->hitTest(area) != 0.0f)
            return foundKarte(k, karte, stapel);
    }
    for (Kartenstapel* s : order.stapel) {
        if (s->hitTest(area) != 0.0f) {
            stapel = s;
            return 2;
        }
    }
    return 0;
}

int Kartenmanager::pickForDrop(const PickArea& area, Karte*& karte, Kartenstapel*& stapel, const Run& held)
{
    const int code = pickAt(area, karte, stapel, held);
    if (code != 0 || held.empty())
        return code;

    // Cards and piles in one list: the search runs from the top down.
    RenderContext context(nullptr, area.camera);
    RenderList list;
    list.stamp = nextRenderStamp();
    for (Karte* k : m_karten)
        k->addToRenderList(context, list);
    for (Kartenstapel* s : m_stapel)
        s->addToRenderList(context, list);
    list.sortByDepth();

    std::vector<PickArea> heldAreas;
    for (const std::pair<Karte*, int>& entry : held) {
        Lanthorn::RectF rect;
        entry.first->getTableRect(rect, area.camera, true);
        heldAreas.emplace_back(area.camera, rect, false);
    }

    float best = 0.0f;
    Karte* bestKarte = nullptr;
    Kartenstapel* bestStapel = nullptr;
    const std::vector<RenderListEntry>& entries = list.getEntries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        RenderObjekt* objekt = it->getObjekt();
        if (auto* k = dynamic_cast<Karte*>(objekt)) {
            if (inRun(held, k))
                continue;
            for (const PickArea& heldArea : heldAreas) {
                const float v = k->hitTest(heldArea);
                if (v > best) {
                    best = v;
                    bestKarte = k;
                    bestStapel = nullptr;
                }
            }
        } else if (auto* s = dynamic_cast<Kartenstapel*>(objekt)) {
            for (const PickArea& heldArea : heldAreas) {
                const float v = s->hitTest(heldArea);
                if (v > best) {
                    best = v;
                    bestKarte = nullptr;
                    bestStapel = s;
                }
            }
        }
    }

    if (bestKarte)
        return foundKarte(bestKarte, karte, stapel);
    if (bestStapel) {
        karte = nullptr;
        stapel = bestStapel;
        return 2;
    }
    karte = nullptr;
    stapel = nullptr;
    return 0;
}

} // namespace Solitaire
