// Binding, input and frame start of the Qt–Dear ImGui bridge.
#include "OverlayGlFixture.h"

#include <diagnostics/internal/ImGuiRenderer.h>
#include <diagnostics/internal/QWindowWrapper.h>
#include <diagnostics/QtImGui.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using QtImGui::ImGuiRenderer;

// Each helper builds one Qt event and hands it to the bound window's target through sendEvent,
// which returns only after delivery. Key state, modifiers and typed characters can therefore be
// read from ImGuiIO right after a send. Wheel steps and mouse buttons are read after a frame start
// instead, so those tests run a frame between sending and checking.
class ImGuiBridge : public OverlayGlTest
{
protected:
    // The text defaults to empty, so a test that only cares about key state queues no character by
    // accident.
    void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 const QString &text = QString())
    {
        QKeyEvent event(type, key, modifiers, text);
        QCoreApplication::sendEvent(&window->target, &event);
    }
    // `button` is the one that changed, `buttons` the full set held after the event: a left press
    // passes left for both, a left release passes NoButton as the set. The fixed point (5,5) is
    // not what the position test reads; that one compares with QCursor::pos().
    void sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&window->target, &event);
    }
    // An angle of 120 is one notch of a common wheel; the pixel delta is the finer value that some
    // devices add. A null pixel delta means that the angle alone is available.
    void sendWheel(QPoint pixel, QPoint angle)
    {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixel, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window->target, &event);
    }
    // Scans the whole array, so a press that lands at a wrong index is noticed as well, which a
    // look at one expected index would miss.
    static bool anyKeyDown()
    {
        const ImGuiIO &io = ImGui::GetIO();
        return std::any_of(std::begin(io.KeysDown), std::end(io.KeysDown),
                           [](bool d) { return d; });
    }
    // The wheel steps (horizontal, vertical) Dear ImGui sees in one frame;
    // the frame's end clears them.
    ImVec2 wheelSeenByFrame()
    {
        ImVec2 steps;
        frame([&] { steps = ImVec2(ImGui::GetIO().MouseWheelH, ImGui::GetIO().MouseWheel); });
        return steps;
    }
    // Copies the queue without emptying it, so the counts in a test add up over several sends as
    // long as no frame runs in between.
    static std::vector<ImWchar> typed()
    {
        const ImGuiIO &io = ImGui::GetIO();
        return std::vector<ImWchar>(io.InputQueueCharacters.begin(), io.InputQueueCharacters.end());
    }
};

TEST_F(ImGuiBridge, BindingAnnouncesTheBackendAndIndexesKeysByImGuiKey)
{
    const ImGuiIO &io = ImGui::GetIO();
    // GetIO() belongs to whichever context is current; this check makes sure the flags read below
    // are those of the renderer's own context.
    EXPECT_EQ(ImGui::GetCurrentContext(), renderer->imguiContext());
    // The mask looks at bits 1 and 2 and wants both set; other flags may be on or off without
    // failing the test.
    EXPECT_EQ(io.BackendFlags & 6, 6);
    EXPECT_STREQ(io.BackendPlatformName, "qtimgui");
    // Nothing is saved into the folder the program was started from.
    EXPECT_EQ(io.IniFilename, nullptr);
    EXPECT_EQ(io.LogFilename, nullptr);
    // KeyMap turns an ImGuiKey into an index of KeysDown. Because the mapping is the identity, the
    // other tests may write io.KeysDown[ImGuiKey_Enter] directly.
    for (int key : {ImGuiKey_Tab, ImGuiKey_Enter, ImGuiKey_Escape, ImGuiKey_Z})
        EXPECT_EQ(io.KeyMap[key], key);
    // Keypad Enter has no Qt key of its own in the map.
    EXPECT_EQ(io.KeyMap[ImGuiKey_KeyPadEnter], -1);
}

TEST_F(ImGuiBridge, EachMappedKeyDrivesItsImGuiIndex)
{
    // The indices are plain numbers, so the table pins the positions themselves instead of
    // following the enum. Enter and Return both lead to 13, and no listed key leads to 15.
    const struct
    {
        int qtKey;
        int index;
    } cases[] = {
        {Qt::Key_Tab, 0},    {Qt::Key_Left, 1},   {Qt::Key_Right, 2},    {Qt::Key_Up, 3},
        {Qt::Key_Down, 4},   {Qt::Key_PageUp, 5}, {Qt::Key_PageDown, 6}, {Qt::Key_Home, 7},
        {Qt::Key_End, 8},    {Qt::Key_Insert, 9}, {Qt::Key_Delete, 10},  {Qt::Key_Backspace, 11},
        {Qt::Key_Space, 12}, {Qt::Key_Enter, 13}, {Qt::Key_Return, 13},  {Qt::Key_Escape, 14},
        {Qt::Key_A, 16},     {Qt::Key_C, 17},     {Qt::Key_V, 18},       {Qt::Key_X, 19},
        {Qt::Key_Y, 20},     {Qt::Key_Z, 21},
    };
    const ImGuiIO &io = ImGui::GetIO();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.qtKey);
        sendKey(QEvent::KeyPress, c.qtKey);
        EXPECT_TRUE(io.KeysDown[c.index]);
        // The release must clear exactly what the press set. Scanning the whole array here also
        // gives the next case a clean start.
        sendKey(QEvent::KeyRelease, c.qtKey);
        EXPECT_FALSE(anyKeyDown());
    }
    // A key without a mapping must leave the array alone, not fall back to some default index such
    // as 0, which is Tab's.
    sendKey(QEvent::KeyPress, Qt::Key_F1);
    EXPECT_FALSE(anyKeyDown());
}

TEST_F(ImGuiBridge, ReturnAndEnterShareOneKeyState)
{
    // Both keys drive index 13, which holds one flag and no count of presses. A press of either is
    // therefore ended by a release of the other, tried here in both directions.
    const ImGuiIO &io = ImGui::GetIO();
    sendKey(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_TRUE(io.KeysDown[ImGuiKey_Enter]);
    sendKey(QEvent::KeyRelease, Qt::Key_Enter);
    EXPECT_FALSE(io.KeysDown[ImGuiKey_Enter]);
    sendKey(QEvent::KeyPress, Qt::Key_Enter);
    EXPECT_TRUE(io.KeysDown[ImGuiKey_Enter]);
    sendKey(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_FALSE(io.KeysDown[ImGuiKey_Enter]);
}

TEST_F(ImGuiBridge, OnlyAPressWithOneUtf16UnitOfTextTypesACharacter)
{
    const ImGuiIO &io = ImGui::GetIO();
    sendKey(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0x00E9)));
    EXPECT_EQ(typed(), std::vector<ImWchar>{0x00E9});
    // The release carries the same text on purpose: a filter that looked at the text but not at
    // the event type would queue the character twice.
    sendKey(QEvent::KeyRelease, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0x00E9)));
    EXPECT_EQ(typed().size(), 1u);

    // Shift alone: no text, but the modifier still counts (Qt reports a
    // modifier key's own press with its modifier added).
    sendKey(QEvent::KeyPress, Qt::Key_Shift);
    // The one character counted here is still the first é, as no frame has emptied the queue
    // since.
    EXPECT_EQ(typed().size(), 1u);
    EXPECT_TRUE(io.KeyShift);
    // A character outside the BMP is two UTF-16 units.
    sendKey(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(U"\U0001F600"));
    // The text has length 2 here, so it is dropped as a whole; neither surrogate half reaches the
    // queue.
    EXPECT_EQ(typed().size(), 1u);
    // No release of Shift was sent. The flag falls because this event carries no modifiers, and
    // the flags are set anew from each key event.
    EXPECT_FALSE(io.KeyShift);

    // B is not among the mapped keys, so this press matters only for its modifiers. Shift is not
    // in the set and has to read false.
    sendKey(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeyAlt);
    EXPECT_TRUE(io.KeySuper);
    EXPECT_FALSE(io.KeyShift);
}

TEST_F(ImGuiBridge, WheelStepsCountWholeNotchesOrLinesOfText)
{
    frame();
    // Text lines of 10 pixels (the default font is 13).
    ImGui::GetIO().FontGlobalScale = 10.0f / 13.0f;
    // A changed scale takes effect at a frame start, so a second frame has to run before the line
    // height reads 13 * 10 / 13 = 10.
    frame();
    const float line = ImGui::GetTextLineHeight();
    ASSERT_NEAR(line, 10.0f, 1e-3f);
    // Without a pixel delta, an axis counts angle / 120 cut to whole notches: 60 and 119 give 0,
    // -240 gives -2. With one, the pixels count instead: vertically five lines make a step, 50 /
    // (5 * 10) = 1, while horizontally one line does, 20 / 10 = 2, where the angle of 120 would
    // have given 1.
    const struct
    {
        QPoint pixel;
        QPoint angle;
        float vertical;
        float horizontal;
    } cases[] = {
        {{0, 0}, {0, 60}, 0.0f, 0.0f},           {{0, 0}, {0, -240}, -2.0f, 0.0f},
        {{0, 0}, {-240, 119}, 0.0f, -2.0f},      {{0, 50}, {0, 120}, 50.0f / (5.0f * line), 0.0f},
        {{20, 0}, {120, 0}, 0.0f, 20.0f / line},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel.x() << "," << c.pixel.y() << " / " << c.angle.x()
                                        << "," << c.angle.y());
        sendWheel(c.pixel, c.angle);
        // Running a frame per case also takes the steps out, so they do not add to those of the
        // next case.
        const ImVec2 steps = wheelSeenByFrame();
        EXPECT_FLOAT_EQ(steps.y, c.vertical);
        EXPECT_FLOAT_EQ(steps.x, c.horizontal);
    }
    // The table's expectation is written with the measured line height; this ties it to a plain
    // number, one step for 50 pixels.
    EXPECT_NEAR(50.0f / (5.0f * line), 1.0f, 1e-3f);
    // Steps gather until the next frame start takes them.
    sendWheel({}, {0, 120});
    sendWheel({}, {0, 240});
    // The two sends give 1 + 2 = 3 steps. The next frame must see 0, which shows that the bridge
    // empties its own store when it hands the steps over.
    EXPECT_FLOAT_EQ(wheelSeenByFrame().y, 3.0f);
    EXPECT_FLOAT_EQ(wheelSeenByFrame().y, 0.0f);
}

TEST_F(ImGuiBridge, PixelWheelBeforeTheFirstFrameCountsByItsAngle)
{
    // No frame yet: the text line height is still 0.
    sendWheel({0, 50}, {0, 120});
    // Dividing 50 pixels by five lines of height 0 would give infinity, so the angle decides: 120
    // / 120 = 1. The frame run here is the first one.
    EXPECT_FLOAT_EQ(wheelSeenByFrame().y, 1.0f);
}

TEST_F(ImGuiBridge, TimeStepStartsAtOneSixtiethAndNeverReachesZero)
{
    const ImGuiIO &io = ImGui::GetIO();
    frame();
    EXPECT_FLOAT_EQ(io.DeltaTime, 1.0f / 60.0f);
    frame();
    // The clock has not moved since the last frame, so the measured step is 0 and 1/30 stands in
    // for it. Dear ImGui asserts that the step is above zero once its first frame is past.
    EXPECT_FLOAT_EQ(io.DeltaTime, 1.0f / 30.0f);
    // Seconds since 1970 in a double keep about half a microsecond.
    nowMs += 20;
    frame();
    EXPECT_NEAR(io.DeltaTime, 0.02f, 1e-6f);
    // A clock that goes back gives -5 ms, which is replaced by 1/30 just like a step of 0.
    nowMs -= 5;
    frame();
    EXPECT_FLOAT_EQ(io.DeltaTime, 1.0f / 30.0f);
    // A later binding keeps the previous frame time.
    bindNewWindow();
    // Relative to the first frame the clock goes 20, 15, 65 ms. The expected 0.05 is 65 - 15, so
    // the backward frame did store its time; measured from 20 it would be 0.045.
    nowMs += 50;
    frame();
    // GetIO() is asked again because `io` refers to the context that was current before the new
    // binding.
    EXPECT_NEAR(ImGui::GetIO().DeltaTime, 0.05f, 1e-6f);
}

TEST_F(ImGuiBridge, InactiveWindowHidesTheMouseButKeepsButtonsAndWheel)
{
    window->origin = QPoint(5, 7);
    frame();
    // The position is taken from the global cursor at the frame start, not from mouse events. The
    // comparison holds only while the cursor rests between that frame and this line.
    const QPoint expected = QCursor::pos() - window->origin;
    EXPECT_EQ(ImGui::GetIO().MousePos.x, static_cast<float>(expected.x()));
    EXPECT_EQ(ImGui::GetIO().MousePos.y, static_cast<float>(expected.y()));

    window->active = false;
    sendMouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    sendWheel({}, {0, -120});
    EXPECT_FLOAT_EQ(wheelSeenByFrame().y, -1.0f);
    const ImGuiIO &io = ImGui::GetIO();
    // An inactive window reports (-1, -1), a point left of and above its content, while the press
    // and the wheel step sent to it still arrive. MouseDown counts left as 0, right as 1 and
    // middle as 2.
    EXPECT_EQ(io.MousePos.x, -1.0f);
    EXPECT_EQ(io.MousePos.y, -1.0f);
    EXPECT_TRUE(io.MouseDown[1]);
    EXPECT_FALSE(io.MouseDown[0]);
}

TEST_F(ImGuiBridge, DoubleClickReachesImGuiAsOnePress)
{
    const ImGuiIO &io = ImGui::GetIO();
    sendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    frame();
    EXPECT_TRUE(io.MouseDown[0]);
    sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    sendMouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    frame();
    // The double click names left among its held buttons, yet left reads as up: the state stays as
    // the release before it left it.
    EXPECT_FALSE(io.MouseDown[0]);
    // The press of the middle button brings left back too, because the state is taken from the
    // event's whole set of held buttons and not just from the button that changed.
    sendMouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton | Qt::LeftButton);
    frame();
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_TRUE(io.MouseDown[2]);
}

TEST_F(ImGuiBridge, EventsOfOtherObjectsChangeNothing)
{
    QObject other;
    // Each of the three events would leave a trace if it were taken: key index 13, Shift, the
    // character x, the left button and two wheel steps.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("x"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_FALSE(renderer->eventFilter(&other, &key));
    EXPECT_FALSE(renderer->eventFilter(&other, &press));
    EXPECT_FALSE(renderer->eventFilter(&other, &wheel));
    const ImGuiIO &io = ImGui::GetIO();
    EXPECT_FALSE(anyKeyDown());
    EXPECT_FALSE(io.KeyShift);
    // This has to come before the frame run by the wheel check below, whose end empties the
    // character queue. The button check comes after it, so that a wrongly noted press would have
    // reached MouseDown.
    EXPECT_TRUE(typed().empty());
    EXPECT_FLOAT_EQ(wheelSeenByFrame().y, 0.0f);
    EXPECT_FALSE(io.MouseDown[0]);
    // The window's own events pass on unconsumed.
    EXPECT_FALSE(renderer->eventFilter(&window->target, &key));
    // The same key event object now has an effect, so the silence above was due to the receiver
    // and not to the event.
    EXPECT_TRUE(io.KeysDown[ImGuiKey_Enter]);
}

TEST_F(ImGuiBridge, FrameStartSetsTheCursorImGuiWants)
{
    const struct
    {
        ImGuiMouseCursor cursor;
        Qt::CursorShape shape;
    } cases[] = {
        {ImGuiMouseCursor_Arrow, Qt::ArrowCursor},
        {ImGuiMouseCursor_TextInput, Qt::IBeamCursor},
        {ImGuiMouseCursor_ResizeAll, Qt::SizeAllCursor},
        {ImGuiMouseCursor_ResizeNS, Qt::SizeVerCursor},
        {ImGuiMouseCursor_ResizeEW, Qt::SizeHorCursor},
        {ImGuiMouseCursor_ResizeNESW, Qt::SizeBDiagCursor},
        {ImGuiMouseCursor_ResizeNWSE, Qt::SizeFDiagCursor},
        {ImGuiMouseCursor_Hand, Qt::PointingHandCursor},
        {ImGuiMouseCursor_NotAllowed, Qt::ForbiddenCursor},
        {ImGuiMouseCursor_None, Qt::BlankCursor},
        // Not in the table: the arrow.
        {ImGuiMouseCursor_COUNT, Qt::ArrowCursor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cursor);
        // A shape wanted during one frame is applied at the start of the next, so each case needs
        // a second, empty frame before the window is asked.
        frame([&] { ImGui::SetMouseCursor(c.cursor); });
        frame();
        // Must be an ASSERT: back() on an empty vector is undefined.
        ASSERT_FALSE(window->shapes.empty());
        EXPECT_EQ(window->shapes.back(), c.shape);
    }
    ImGuiIO &io = ImGui::GetIO();
    io.MouseDrawCursor = true;
    frame([] { ImGui::SetMouseCursor(ImGuiMouseCursor_Hand); });
    frame();
    // While Dear ImGui draws the cursor itself, the system one is hidden even though a hand was
    // asked for; otherwise two cursors would show.
    EXPECT_EQ(window->shapes.back(), Qt::BlankCursor);
    // Drawing is switched off again first, so that the flag alone explains why no shape is set.
    // Not even the arrow may arrive, hence the comparison of counts.
    io.MouseDrawCursor = false;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    const size_t before = window->shapes.size();
    frame();
    EXPECT_EQ(window->shapes.size(), before);
}

TEST_F(ImGuiBridge, MousePositionRequestMovesTheCursorToWholePixels)
{
    ImGuiIO &io = ImGui::GetIO();
    io.MousePos = ImVec2(12.7f, 30.2f);
    // The position is already filled in but the request flag is off, so the cursor must stay where
    // it is.
    io.WantSetMousePos = false;
    renderer->updateMousePosRequest(io);
    EXPECT_TRUE(window->cursorMoves.empty());
    io.WantSetMousePos = true;
    renderer->updateMousePosRequest(io);
    ASSERT_EQ(window->cursorMoves.size(), 1u);
    // The fraction is cut off, not rounded: 12.7 becomes 12, where rounding would give 13.
    EXPECT_EQ(window->cursorMoves.back(), QPoint(12, 30));
}

TEST_F(ImGuiBridge, ClipboardPassesUtf8BothWays)
{
    ImGuiIO &io = ImGui::GetIO();
    // The é is two bytes in UTF-8 and one QChar in Qt. A hex escape runs on through every hex
    // digit, so changing the letter after \xa9 to one from a to f would change the byte.
    io.SetClipboardTextFn(io.ClipboardUserData, "h\xc3\xa9llo");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("h\u00e9llo"));
    QGuiApplication::clipboard()->setText(QStringLiteral("\u00fcn\u00ef"));
    EXPECT_STREQ(io.GetClipboardTextFn(io.ClipboardUserData), "\xc3\xbcn\xc3\xaf");
}

TEST_F(ImGuiBridge, DisplaySizeAndScaleFollowTheWindow)
{
    window->logicalSize = QSize(200, 100);
    window->ratio = 2.0;
    frame();
    const ImGuiIO &io = ImGui::GetIO();
    // The display size stays in logical units and the ratio goes into the scale: 200 x 100 at a
    // ratio of 2 stands for 400 x 200 framebuffer pixels.
    EXPECT_EQ(io.DisplaySize.x, 200.0f);
    EXPECT_EQ(io.DisplaySize.y, 100.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 2.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.y, 2.0f);
}

TEST_F(ImGuiBridge, WidgetAndWindowBindingsForwardToTheirWindow)
{
    QWidget widget;
    widget.resize(120, 80);
    QWindow qwindow;
    qwindow.resize(90, 60);
    // Passing false asks for a renderer of its own for the binding instead of the process-wide
    // one, as the isInstance check in the loop confirms.
    const std::function<QtImGui::RenderRef()> bindings[] = {
        [&] { return QtImGui::initialize(&widget, false); },
        [&] { return QtImGui::initialize(&qwindow, false); }};
    for (const auto &bind : bindings) {
        QtImGui::RenderRef ref = bind();
        ImGuiRenderer *own = ref->renderer();
        ASSERT_NE(own, nullptr);
        EXPECT_FALSE(ImGuiRenderer::isInstance(own));
        QtImGui::newFrame(ref);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::Render();
        QtImGui::render(ref);
        // The second frame is needed for the cursor: the hand wanted in the first one is set on
        // the widget or window only at this start.
        QtImGui::newFrame(ref);
        ImGui::Render();
        QtImGui::render(ref);
        const ImGuiIO &io = ImGui::GetIO();
        EXPECT_EQ(QSize(static_cast<int>(io.DisplaySize.x), static_cast<int>(io.DisplaySize.y)),
                  ref->size());
        EXPECT_EQ(countLines("resource-invalid"), 0);
        // The renderer goes with its wrapper, so `own` dangles from here on. The checks after the
        // loop ask only the widget and the window, which outlive both.
        delete ref;
    }
    EXPECT_EQ(QSize(120, 80), widget.size());
    EXPECT_EQ(widget.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(qwindow.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ImGuiBridge, RendererAndItsWrapperAreEachDestroyedOnce)
{
    QWidget widget;
    // Deleting the wrapper takes its renderer along.
    QtImGui::RenderRef ref = QtImGui::initialize(&widget, false);
    // QPointer turns null when its QObject is destroyed, which lets the test see the renderer's
    // end without touching freed memory.
    QPointer<ImGuiRenderer> own = ref->renderer();
    delete ref;
    EXPECT_TRUE(own.isNull());

    // Deleting the renderer takes its wrapper along, and only once.
    ref = QtImGui::initialize(&widget, false);
    own = ref->renderer();
    // `ref` dangles after this and gets a new value before its next use.
    delete own.data();
    EXPECT_TRUE(own.isNull());

    // A new binding deletes the old wrapper but keeps the renderer.
    ref = QtImGui::initialize(&widget, false);
    own = ref->renderer();
    // On the heap, because the renderer takes the wrapper over and deletes it along with itself at
    // the end of the test. Once `fake` is bound, `ref` is gone and must not be used.
    auto *fake = new FakeWindow;
    own->initialize(fake);
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(own->boundWindow(), fake);
    delete own.data();
}

TEST_F(ImGuiBridge, TheProcessWideRendererIsBoundByDefault)
{
    QWidget widget;
    // Passing true selects the shared instance, so this wrapper has no renderer of its own and the
    // instance now points back to it.
    QtImGui::RenderRef ref = QtImGui::initialize(&widget, true);
    EXPECT_EQ(ref->renderer(), ImGuiRenderer::instance());
    EXPECT_TRUE(ImGuiRenderer::isInstance(ImGuiRenderer::instance()));
    EXPECT_EQ(ImGuiRenderer::instance()->boundWindow(), ref);
}

} // namespace
