/*
 * Reads a scene and runs it as a small state machine over its list of switches. currentSwitch is
 * -1 before the start, an index while a switch holds, and the list's size once the list has run
 * out. Both update() and onClick() move it through doSwitch(), which hands each parameter record
 * to the elements of that name, and their boolean results tell the caller that the part has
 * finished. Music requests leave through the manager's signals.
 */
#include "game/story/StoryPart.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/Profil.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPartPart.h"
#include "game/story/StoryReader.h"
#include "game/table/Kartenmanager.h"

#include <algorithm>

namespace Solitaire {

namespace {

// An unlock list: the attribute of that name adds one name, the first child of that name its
// bare values.
void readUnlocks(const Lanthorn::XMLNode& node, const StoryReader& reader, const wchar_t* key,
                 std::vector<std::wstring>& names)
{
    std::wstring one;
    if (reader.readText(node, key, one))
        names.push_back(one);
    reader.appendValues(node, key, names);
}

void grant(Profil* profil, const std::vector<std::wstring>& names, bool temporary)
{
    if (!profil)
        return;
    for (const std::wstring& name : names)
        profil->addUnlock(name, temporary);
}

// Whether following RELATIV_TO from the element comes back to an element already passed.
bool relativeChainCircles(const StoryPartPart* start)
{
    // Without this list a circle would keep the walk going forever. With A relative to B and B to
    // A, the walk passes A and B, meets A again and returns true; an element that merely leads
    // into that circle gives true as well.
    std::vector<const StoryPartPart*> passed;
    for (const StoryPartPart* element = start; element; element = element->relativeTo) {
        if (std::find(passed.begin(), passed.end(), element) != passed.end())
            return true;
        passed.push_back(element);
    }
    return false;
}

} // namespace

// [SECTION] Reading

StoryPart::StoryPart(const std::wstring& name) : Lanthorn::NamedObject(name)
{
}

StoryPart::StoryPart(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    std::wstring name;
    if (reader.readText(node, L"NAME", name))
        setName(name);
    for (const Lanthorn::XMLNode* child : reader.children(node, L"SWITCH"))
        switches.emplace_back(*child, reader);
    for (const Lanthorn::XMLNode* child : reader.children(node, L"PART_PART"))
        partParts.push_back(new StoryPartPart(*child, reader));
    reader.appendValues(node, L"NEEDED_UNLOCKS", neededUnlocks);
    if (const Lanthorn::XMLNode* params = node.getChild(L"START_END_PARAM"))
        startEndParam.load(*params, reader);
    readUnlocks(node, reader, L"UNLOCK_POST", postUnlocks);
    readUnlocks(node, reader, L"UNLOCK_PRE", preUnlocks);
    readUnlocks(node, reader, L"UNLOCK_TMP_POST", tmpPostUnlocks);
    readUnlocks(node, reader, L"UNLOCK_TMP_PRE", tmpPreUnlocks);
    readUnlocks(node, reader, L"UNLOCK_POST_POST", postPostUnlocks);
    readUnlocks(node, reader, L"UNLOCK_TMP_POST_POST", tmpPostPostUnlocks);
    reader.readBool(node, L"UNLOCK_TMP", temporary);
    reader.readNumber(node, L"SPEEDMULT", speedMult);
    reader.readText(node, L"SKIP_PART", skipPart);
    // This waits until the elements are all read, since a RELATIV_TO may name one that stands
    // later in the file.
    resolveRelatives(&reader, &node);

    // These checks only log. A record with an unknown name stays in its switch and matches nothing
    // when doSwitch() looks for its element.
    for (const StorySwitch& step : switches)
        for (const StorySwitchParam& param : step.params)
            if (!findPartPart(param.partPartName))
                reader.report(node, L"a SWITCH_PARM names no element \"" + param.partPartName + L"\" of the part");
    if (!skipPart.empty() && !findPartPart(skipPart))
        reader.report(node, L"SKIP_PART names no element \"" + skipPart + L"\" of the part");
    if (switches.empty())
        reader.report(node, L"the part has no SWITCH; it ends as soon as it starts");
}

StoryPart::~StoryPart()
{
    for (StoryPartPart* partPart : partParts)
        partPart->release();
}

StoryPartPart* StoryPart::findPartPart(const std::wstring& name) const
{
    return Lanthorn::findByName(partParts, name);
}

void StoryPart::addPartPart(StoryPartPart* partPart)
{
    if (partPart)
        partParts.push_back(partPart);
}

void StoryPart::resolveRelatives(const StoryReader* reader, const Lanthorn::XMLNode* node)
{
    for (StoryPartPart* partPart : partParts) {
        partPart->relativeTo = partPart->relativeToName.empty() ? nullptr : findPartPart(partPart->relativeToName);
        if (reader && node && !partPart->relativeToName.empty() && !partPart->relativeTo)
            reader->report(*node, L"element \"" + partPart->getName() + L"\": RELATIV_TO names no element \"" +
                                      partPart->relativeToName + L"\"");
    }
    if (!reader || !node)
        return;
    // A second pass, because a chain can be followed to its end only once the elements have their
    // pointers set.
    for (const StoryPartPart* partPart : partParts)
        if (relativeChainCircles(partPart))
            reader->report(*node, L"element \"" + partPart->getName() +
                                      L"\": its RELATIV_TO chain comes back to an element; the reference closing "
                                      L"the circle is ignored");
}

// [SECTION] Running

StoryManager& StoryPart::signals() const
{
    return manager ? *manager : *StoryManager::getInstance();
}

bool StoryPart::update(const float& seconds)
{
    // SPEEDMULT scales the switch timer as well as the elements: at 2, a timer of 3 is passed
    // after a little more than 1.5 seconds. The elements move before the timer is checked, so a
    // switch applied here starts to move them with the next update.
    const float step = seconds * speedMult;
    for (StoryPartPart* partPart : partParts)
        partPart->update(step);
    if (currentSwitch < 0 || currentSwitch >= int(switches.size()))
        return false;
    const StorySwitch& current = switches[size_t(currentSwitch)];
    if (!(current.triggers & StorySwitch::AFTER_TIMER))
        return false;
    switchTime += step;
    if (switchTime > current.timer)
        return doSwitch(1.0f);
    return false;
}

bool StoryPart::onClick(const D3DXVECTOR2& point)
{
    // A hit on the skip element counts even where another element is drawn over it, and it is
    // tested before the switch's own click trigger. Skipping leaves currentSwitch as it is, so the
    // returned true is what tells the caller that the part is over.
    for (auto element = partParts.rbegin(); element != partParts.rend(); ++element) {
        const StoryPartPart& partPart = **element;
        if (partPart.visible && partPart.contains(point) && partPart.getName() == skipPart) {
            finish();
            return true;
        }
    }
    if (currentSwitch < 0 || currentSwitch >= int(switches.size()))
        return false;
    if (switches[size_t(currentSwitch)].triggers & StorySwitch::ON_CLICK)
        return doSwitch(1.0f);
    return false;
}

void StoryPart::render(Lanthorn::GUIWindow& window)
{
    for (StoryPartPart* partPart : partParts)
        partPart->render(window);
}

void StoryPart::renderInto(const Lanthorn::RectF& window, const float& windowAlpha)
{
    for (StoryPartPart* partPart : partParts)
        partPart->renderInto(window, windowAlpha);
}

void StoryPart::applyParam(const StorySwitchParam& param, StoryPartPart& partPart, const float& speedFactor)
{
    // A factor of 0 gives speed 0, which the tracks take as a jump straight to the target. The
    // indices below are cast to unsigned, so a negative one becomes a huge number past the list
    // and changes nothing.
    const float speed = param.speed * speedFactor;
    partPart.visible = param.visible;
    partPart.setColorTrack(unsigned(param.colourTrack), speed);
    partPart.setPositionTrack(unsigned(param.positionTrack), speed, param.overshootPercent, param.overshootTime);
    partPart.setTexRect(unsigned(param.texRect), speed);
    if (param.startEmitter)
        partPart.startEmitter();
    if (param.stopEmitter)
        partPart.stopEmitter();
    if (param.startSounds)
        partPart.startSounds();
    if (param.stopSounds)
        partPart.stopSounds();
    // Stop requests go out before start requests, so a record with both flags ends on the start.
    StoryManager& manager = signals();
    if (param.stopMusic)
        manager.stopMusic.emit();
    if (param.stopStandardMusic)
        manager.stopStandardMusic.emit();
    if (param.startMusic)
        manager.startMusic.emit(partPart.music);
    if (param.startStandardMusic)
        manager.startStandardMusic.emit();
}

bool StoryPart::doSwitch(const float& speedFactor)
{
    // With two switches the index goes from -1 to 0, then 1, then 2, where the part finishes. It
    // is held at the list's size, so further calls cannot make it grow.
    ++currentSwitch;
    if (currentSwitch >= int(switches.size())) {
        currentSwitch = int(switches.size());
        finish();
        return true;
    }
    const StorySwitch& step = switches[size_t(currentSwitch)];
    // Records apply in list order, so a later one for the same element has the last word on its
    // visibility. Elements sharing a name all receive the record, whereas findPartPart() gives
    // just the first.
    for (const StorySwitchParam& param : step.params)
        for (StoryPartPart* partPart : partParts)
            if (partPart->getName() == param.partPartName)
                applyParam(param, *partPart, speedFactor);
    startSound(step.sound);
    // Time beyond the old timer is dropped; the new switch counts from zero.
    switchTime = 0.0f;
    return false;
}

void StoryPart::finish()
{
    for (auto element = partParts.rbegin(); element != partParts.rend(); ++element)
        (*element)->stopSounds();
    signals().stopMusic.emit();
    signals().startStandardMusic.emit();
}

// [SECTION] Unlocks

void StoryPart::applyPreUnlocks(Profil* profil) const
{
    // The flag marks the second list as temporary. With a null profile both calls do nothing.
    grant(profil, preUnlocks, false);
    grant(profil, tmpPreUnlocks, true);
}

void StoryPart::applyPostUnlocks(Profil* profil) const
{
    grant(profil, postUnlocks, false);
    grant(profil, tmpPostUnlocks, true);
}

void StoryPart::applyPostPostUnlocks(Profil* profil) const
{
    grant(profil, postPostUnlocks, false);
    grant(profil, tmpPostPostUnlocks, true);
}

} // namespace Solitaire
