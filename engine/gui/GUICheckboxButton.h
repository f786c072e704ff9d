#pragma once
// Lanthorn::GUICheckboxButton: a button with two states, checked and unchecked.
//
// A left press switches the state (or, by the click mode, only checks or only unchecks), and
// every change is signalled with `toggled`. The look cross-fades between the unchecked and the
// checked pictures over the fade time; an ANI_NORMAL animation (with PLAY_ANI_ON_FOCUS) plays
// forwards into the checked state and backwards out of it instead. Buttons named in the group
// are unchecked when this one is checked: for radio behaviour every button of a set names all
// the others. Group names become members when the file is loaded (finishLoading); a member
// that is destroyed leaves the group at once. Definitions create check buttons with TYPE
// "CHECKBOX_BUTTON"; check boxes (GUICheckbox.h) build one in as their box.
//
// The layers are drawn from the back: the background, the state (TEX_PRESS, TEX_NORMAL,
// TEX_PRESS_MARK and TEX_MARK faded by the state and by the marked factor) and the foreground,
// all in white with the window's effective alpha. A fade time of 0 or less shows the state's
// look at once.
//
// Keys of a CHECKBOX_BUTTON_PARAMS child of the WINDOW node: ENABLED (checked), ENABLE_TIMER
// (the fade time in seconds, default 1), ONE_WAY_CLICK (0: a press toggles, below 0: unchecks,
// above 0: checks), DRAW_ENABLED_FULL (default 1: the checked picture stays whole and the
// unchecked one fades in over it; 0: the two cross-fade) and a GROUP_NAMES child whose bare
// values are window names (also read directly under the WINDOW node).

#include "engine/core/Signals.h"
#include "engine/gui/GUIWindow.h"

#include <string>
#include <vector>

namespace Lanthorn {

class GUICheckboxButton : public GUIWindow {
public:
    // The state changed; emitted after the new state is set.
    signal1<GUICheckboxButton&> toggled;

    // Reads a WINDOW node (see the top of this file). The look starts from the opposite state
    // and fades into its own over the fade time.
    explicit GUICheckboxButton(XMLNode& node);
    // An unchecked button with the defaults, showing the checked look fading out.
    explicit GUICheckboxButton(const std::wstring& name);
    // Copies the window part, the state, the click mode, the fade and DRAW_ENABLED_FULL; no
    // group, no connections.
    GUICheckboxButton(const GUICheckboxButton& other);
    // Leaves the groups of the members and drops its connections.
    ~GUICheckboxButton() override;

    // A new check button copied from this one.
    GUIWindow* clone() const override;
    // Switches the state by the click mode (unless the mouse is ignored or handed to the
    // parent) and marks the window pressed; no button-down signal, no focus.
    void onLeftButtonDown(MouseState& state) override;
    // The window's update, then the fade moves towards the state.
    void update(const double& seconds) override;

protected:
    // The fade of the checked state ends where it is: it counts the rested seconds on.
    void catchUpRest(const double& seconds) override;

public:
    // The same picture as drawContent.
    void drawShape() override;
    // Background, state and foreground layers (see the top of this file).
    void drawContent() override;
    // The window's look and how far it shows checked.
    void describeLook(LookHash& look) const override;
    // Refuses every window.
    bool addChild(GUIWindow* child, const bool& adopt, const bool& append) override;
    // Refuses every window.
    bool removeChild(GUIWindow* child) override;
    // The window's finishing, then the group names become members; a checked animation is
    // kept at its checked end when the mouse leaves.
    void finishLoading() override;
    // The window's groups; from a check button also TIMES (the fade) and OPTIONS (the state,
    // the click mode, DRAW_ENABLED_FULL).
    void applyTemplate(GUIWindow& source, const int& flags) override;

    // Reads the keys of a CHECKBOX_BUTTON_PARAMS node; ENABLED goes through setChecked when
    // `announce` is set, else it sets the state without a signal.
    void loadButtonParams(XMLNode& params, bool announce);

    bool isChecked() const { return m_checked; }
    // Sets the state; a change emits toggled and, when checked, unchecks the group. A
    // PLAY_ANI_ON_FOCUS animation plays towards the state either way.
    void setChecked(bool checked);
    // Appends a window name to the group names; it joins at the next finishLoading.
    void addGroupName(const std::wstring& name);
    // Adds a member to the group (nothing for null or a member already there).
    void addGroupMember(GUICheckboxButton* member);
    const std::vector<GUICheckboxButton*>& getGroup() const { return m_group; }

    // The weight of the unchecked look: 1 settled unchecked, 0 settled checked.
    double getUncheckedWeight() const;
    double getFadeValue() const { return m_fadeValue; }
    double getFadeTime() const { return m_fadeTime; }
    int getClickMode() const { return m_clickMode; }

private:
    // Moves the fade of the checked state by the seconds, within 0 and the fade time.
    void fade(const double& seconds);
    // The mouse left: a checked animation plays to its checked end.
    void onUnmarked(GUIWindow& window);
    // Takes the member out of the group (the last entry of it); the member no longer counts
    // this among its holders.
    void forgetMember(GUICheckboxButton* member);
    // Plays ANI_NORMAL forwards or backwards when PLAY_ANI_ON_FOCUS is set.
    void playStateAnimation(bool forward);

    int m_clickMode = 0;
    bool m_pressTextureFull = true;
    bool m_checked = false;
    double m_fadeValue = 1.0;
    double m_fadeTime = 1.0;
    std::vector<std::wstring> m_groupNames;
    // Not counted; a button that is destroyed takes itself out of every group that holds it.
    std::vector<GUICheckboxButton*> m_group;
    // The buttons whose group holds this one (a group named by one button only is one-sided).
    std::vector<GUICheckboxButton*> m_holders;
};

} // namespace Lanthorn
