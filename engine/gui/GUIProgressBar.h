#pragma once
// Lanthorn::GUIProgressBar: a bar that shows a value between 0 and a maximum.
//
// The loading screen drives one while it loads, screens use bars for counters. A part of the
// bar, the progress window, grows with the value in one of four directions, fades in with it
// (MODULATE) or moves the bar's own animations to the matching frame (ANIMATION); a label on
// top shows a text. With a cut texture the progress picture is not stretched as the bar fills:
// the part of it the progress window covers is cut from it. The bar draws its two parts
// itself, clipped to its own shape, and takes no further children once it is built.
// Definitions create bars with TYPE "PROGRESSBAR".
//
// A maximum of 0 or less has no quotient: the progress is then 0 for a value of 0 or less
// and 1 for any greater value.
//
// Keys of a PROGRESSBAR_PARAMS child of the WINDOW node, in reading order: MAX_WERT (1),
// AKT_WERT (0), CUT_TEXTURE, ONLY_1_FINISH_MSG (finished only once until the value drops),
// DRAW_IN_CLIENT_ONLY (on unless 0), GRANULARITAET (the progress snaps to multiples; 0: no
// snapping), USE_MODULATE_COLOR, TYP ("LEFT_RIGHT", "RIGHT_LEFT", "TOP_BOTTOM", "BOTTOM_TOP",
// "MODULATE", "ANIMATION"), then the children TEXTURES_2D_PROGRESS (the progress window's
// texture keys) and LABEL_PARAMS (GUILabel.h).

#include "engine/core/Signals.h"
#include "engine/gui/GUIWindow.h"

namespace Lanthorn {

class GUILabel;
class Texture2D;

class GUIProgressBar : public GUIWindow {
public:
    // How the progress window shows the progress.
    enum FillType : int {
        LEFT_RIGHT = 0,
        RIGHT_LEFT = 1,
        TOP_BOTTOM = 2,
        BOTTOM_TOP = 3,
        MODULATE = 10,  // its alpha, over the whole bar
        ANIMATION = 11, // the position of the bar's ANI_NORMAL and ANI_MARK
    };

    // A value was set: the bar and the progress (not clamped).
    signal2<GUIProgressBar&, const float&> valueChanged;
    // A value at or above the maximum was set.
    signal1<GUIProgressBar&> finished;

    // Reads a WINDOW node (see the top of this file); what cannot be read is logged and keeps
    // its default.
    explicit GUIProgressBar(XMLNode& node);
    // Copies the window part, the values, the cut switch, the type, the granularity and the
    // modulate switch, and clones both parts; ONLY_1_FINISH_MSG starts off.
    GUIProgressBar(const GUIProgressBar& other);
    // Disconnects both signals and drops the parts without child signals.
    ~GUIProgressBar() override;

    // A new bar copied from this one.
    GUIWindow* clone() const override;
    // Sets the id on the bar, the progress window and the label.
    void setUserId(const std::wstring& id) override;
    // The bar's own pictures, without its parts.
    void drawShape() override;
    // The bar's own pictures, then the progress (cut from its texture with CUT_TEXTURE) and
    // the label, clipped to the bar.
    void drawContent() override;
    // The window's look, the value and how it fills.
    void describeLook(LookHash& look) const override;
    // Refuses every window.
    bool addChild(GUIWindow* child, const bool& adopt, const bool& append) override;
    // Refuses every window.
    bool removeChild(GUIWindow* child) override;
    // Releases every child but the two parts, from the last to the first, without signals.
    void removeAllChildren() override;
    // The window's groups; from a bar template with OPTIONS also the values, the cut switch,
    // the granularity, the type and ONLY_1_FINISH_MSG, and each part from the template's part.
    void applyTemplate(GUIWindow& source, const int& flags) override;
    // False for the progress window while the texture is cut.
    bool shouldDrawChild(const unsigned& index, GUIWindow& child) override;
    // False for the progress window while the bar cuts its picture and draws it itself.
    bool recordsChild(const GUIWindow& child) const override;

    // value / maximum, snapped to the granularity; not clamped.
    float getProgress() const;
    // Stores the value, emits valueChanged (and finished at or above the maximum), clamps
    // the value into 0 .. maximum and places the progress window.
    void setValue(float value);
    // setValue with value + delta.
    void addValue(float delta);
    // setValue with maximum x fraction.
    void setProgress(float fraction);
    // Stores the maximum and places the progress window; emits nothing, clamps nothing.
    void setMaxValue(float maximum);

    float getValue() const { return m_value; }
    float getMaxValue() const { return m_maximum; }
    FillType getFillType() const { return m_fillType; }
    bool isCutTexture() const { return m_cutTexture; }
    GUILabel* getLabel() const { return m_label; }
    GUIWindow* getProgressWindow() const { return m_progressWindow; }

private:
    // Reads a PROGRESSBAR_PARAMS node.
    void readBarParams(XMLNode& params);
    // Adds the parts as children (the progress window in front) and gives them the user id.
    void adoptParts();
    // Rewrites the progress window's rectangle (or alpha, or the animations' positions).
    void updateProgressWindow();
    // Draws the part of the progress picture that the progress window covers.
    void drawCutProgress();
    // The colour the cut progress is drawn in: the drawer's, faded with the progress window
    // (and tinted by its modulate colour with USE_MODULATE_COLOR).
    D3DXCOLOR cutColour() const;
    // The picture a cut bar draws, the part cut from it and where it goes; null when there is
    // no picture or the fill type cuts nothing.
    Texture2D* cutPicture(RECT& source, RectF& destination) const;

    float m_maximum = 1.0f;
    float m_value = 0.0f;
    bool m_cutTexture = false;
    FillType m_fillType = LEFT_RIGHT;
    // Not counted: the child list holds them.
    GUIWindow* m_progressWindow = nullptr;
    GUILabel* m_label = nullptr;
    float m_granularity = 0.0f;
    bool m_useModulateColor = false;
    bool m_drawingShape = false;
    bool m_onlyOneFinishMessage = false;
    bool m_finished = false;
};

} // namespace Lanthorn
