// Drives the dialogs with real input (XTest on the display of the test run,
// SendInput on Windows), so that the keys go through the toolkit as a user's
// would.
#include "lengthtool/length_dialog.h"

#include <gtest/gtest.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lengthtool/about_dialog.h"
#include "lengthtool/ansi_length.h"
#include "lengthtool/long_body.h"
#include "tests/support/test_support.h"

namespace tallybox {
namespace {

// Steps run from a timer, so they go on inside whatever modal loop is
// running at the time: the dialog's, a popup menu's or the About box's. An
// action must not run a modal loop itself (the timer does not fire again
// while its own callback runs): it sends input, or posts with CallAfter.
class Script : public wxTimer {
public:
    // Runs once.
    void Do(std::function<void()> action)
    {
        steps.push_back({true, [action] {
                             action();
                             return true;
                         }});
    }
    // Waits until `condition` holds.
    void WaitFor(std::function<bool()> condition)
    {
        steps.push_back({false, std::move(condition)});
    }

    void Begin()
    {
        watch.Start();
        Start(20);
    }
    bool Finished() const { return next == steps.size(); }
    // The longest time between two runs of the script: how long the window
    // left its events waiting.
    long LongestPauseMs() const { return longestPause; }

    void Notify() override
    {
        const long now = watch.Time();
        longestPause = std::max(longestPause, now - lastRun);
        lastRun = now;
        if (Finished())
            return Stop();
        if (watch.Time() > kTimeLimitMs) {
            Stop();
            ADD_FAILURE() << "stuck at step " << next << " of " << steps.size();
            // Unwind every modal loop so that the test ends.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = wxDynamicCast(window, wxDialog); dialog && dialog->IsModal())
                    dialog->EndModal(wxID_ABORT);
            return;
        }
        const Step& step = steps[next];
        if (step.isAction) {
            ++next;
            step.run();
        } else if (step.run()) {
            ++next;
        }
    }

private:
    struct Step {
        bool isAction;
        std::function<bool()> run;
    };
    static constexpr long kTimeLimitMs = 10000;
    std::vector<Step> steps;
    std::size_t next = 0;
    wxStopWatch watch;
    long lastRun = 0;
    long longestPause = 0;
};

// Real mouse and keyboard input.
wxUIActionSimulator& Input()
{
    static wxUIActionSimulator simulator;
    return simulator;
}

void ClickAt(wxWindow* window, wxPoint offset, int button = wxMOUSE_BTN_LEFT)
{
    Input().MouseMove(window->ClientToScreen(offset));
    Input().MouseClick(button);
}

void ClickOn(wxWindow* window, int button = wxMOUSE_BTN_LEFT)
{
    const wxSize size = window->GetClientSize();
    ClickAt(window, wxPoint(size.x / 2, size.y / 2), button);
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Puts `text` on the clipboard, or on the primary selection (what a middle
// click pastes). The test program owns it from then on.
void OfferText(const wxString& text, bool primary = false)
{
    wxTheClipboard->UsePrimarySelection(primary);
    {
        wxClipboardLocker locker;
        ASSERT_FALSE(!locker);
        wxTheClipboard->SetData(new wxTextDataObject(text));
    }
    wxTheClipboard->UsePrimarySelection(false);
}

// Whether `label` is large enough for every line of its text, and the lines
// joined again give `expected`.
void ExpectWholeTextShown(wxStaticText* label, const std::string& expected)
{
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(label->GetLabelText());
    EXPECT_LE(text.x, label->GetSize().x) << expected;
    EXPECT_LE(text.y, label->GetSize().y) << expected;
    wxString joined = label->GetLabelText();
    joined.Replace("\n", " ");
    EXPECT_EQ(Utf8(joined), expected);
}

AboutDialog* OpenAboutBox()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* about = dynamic_cast<AboutDialog*>(window); about && about->IsModal())
            return about;
    return nullptr;
}

// Sets TALLYBOX_CODEPAGE and puts the old value back at the end.
class CodePageOverride {
public:
    explicit CodePageOverride(const char* charset)
    {
        if (const char* old = std::getenv(kCodePageVariable))
            saved = old;
        testing_support::SetEnv(kCodePageVariable, charset);
    }
    ~CodePageOverride() { testing_support::SetEnv(kCodePageVariable, saved ? saved->c_str() : nullptr); }

private:
    std::optional<std::string> saved;
};

class LengthDialogTest : public testing::Test {
protected:
    wxButton* Ok() { return wxStaticCast(dialog.FindWindow(1), wxButton); }
    wxTextCtrl* Body() { return wxStaticCast(dialog.FindWindow(1002), wxTextCtrl); }
    wxStaticText* Result() { return wxStaticCast(dialog.FindWindow(1003), wxStaticText); }
    // The result line's text; a line too long for its room is wrapped, so
    // line breaks count as spaces.
    std::string ResultText()
    {
        wxString text = Result()->GetLabelText();
        text.Replace("\n", " ");
        return Utf8(text);
    }

    // Clicks into the text box and waits until it has the keyboard focus.
    // Two clicks at one place would make a double click, hence `where`.
    void FocusBody(wxPoint where = wxPoint(40, 20))
    {
        script.Do([this, where] { ClickAt(Body(), where); });
        script.WaitFor([this] { return wxWindow::FindFocus() == Body(); });
    }
    void Type(const char* text, const std::string& expectedValue)
    {
        script.Do([text] { Input().Text(text); });
        script.WaitFor([this, expectedValue] { return Utf8(Body()->GetValue()) == expectedValue; });
    }
    void PressOk(const std::string& expectedLine)
    {
        script.Do([this] { ClickOn(Ok()); });
        script.WaitFor([this, expectedLine] { return ResultText() == expectedLine; });
    }
    // Ends a dialog that is still open as it should be.
    void CheckOpenAndEnd()
    {
        script.Do([this] {
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_TRUE(dialog.IsShown());
            dialog.EndModal(wxID_OK);
        });
    }
    // Runs the script while the dialog is modal; returns the modal result.
    int RunModal()
    {
        script.Begin();
        const int result = dialog.ShowModal();
        script.Stop();
        EXPECT_TRUE(script.Finished());
        return result;
    }

    CodePageOverride codePage{"UTF-8"};
    LengthDialog dialog{nullptr};
    Script script;
};

TEST_F(LengthDialogTest, WindowHasItsFixedLayout)
{
    const auto dlu = [this](int x, int y) { return dialog.ConvertDialogToPixels(wxSize(x, y)); };
    EXPECT_EQ(Utf8(dialog.GetTitle()), "Tallybox");
    EXPECT_EQ(dialog.GetClientSize(), dlu(323, 232));
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(dialog.HasFlag(wxMINIMIZE_BOX));
    EXPECT_FALSE(dialog.HasFlag(wxMAXIMIZE_BOX));
    EXPECT_FALSE(dialog.GetIcons().IsEmpty());

    // Each control by its id and label, at the size it has always had, all
    // inside the window and none over another; the body above the OK button
    // and the result line. Where exactly each stands is the code's.
    struct Control {
        int id;
        const char* label;
        wxSize size;
    };
    const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
    for (const Control& c : {Control{1, "确定", dlu(50, 16)}, Control{1002, "", dlu(309, 185)},
                             Control{1003, "", dlu(210, 12)}}) {
        wxWindow* window = dialog.FindWindow(c.id);
        ASSERT_NE(window, nullptr) << c.id;
        EXPECT_EQ(Utf8(window->GetLabel()), c.label) << c.id;
        EXPECT_EQ(window->GetSize(), c.size) << c.id;
        EXPECT_TRUE(client.Contains(window->GetRect())) << c.id << ": inside the client area";
        for (int other : {1, 1002, 1003}) {
            if (other != c.id) {
                EXPECT_FALSE(window->GetRect().Intersects(dialog.FindWindow(other)->GetRect()))
                    << c.id << " " << other;
            }
        }
    }
    EXPECT_LT(Body()->GetRect().GetBottom(), Ok()->GetRect().GetTop());
    EXPECT_LT(Body()->GetRect().GetBottom(), dialog.FindWindow(1003)->GetRect().GetTop());
    EXPECT_EQ(dialog.GetDefaultItem(), Ok());
    EXPECT_TRUE(Body()->IsMultiLine());
    EXPECT_TRUE(Body()->HasFlag(wxHSCROLL));
    EXPECT_TRUE(Body()->HasFlag(wxTE_DONTWRAP));
    EXPECT_FALSE(Body()->HasFlag(wxTE_PROCESS_ENTER));

    CheckOpenAndEnd();
    EXPECT_EQ(RunModal(), wxID_OK);
}

// Assistive technologies find the text box as an editable text with a name.
TEST_F(LengthDialogTest, TheTextBoxHasAnAccessibleNameAndRole)
{
    EXPECT_EQ(Utf8(Body()->GetName()), kBodyAccessibleName);
#ifdef __WXGTK__
    AtkObject* accessible = gtk_widget_get_accessible(Body()->GetConnectWidget());
    ASSERT_NE(accessible, nullptr);
    EXPECT_STREQ(atk_object_get_name(accessible), kBodyAccessibleName);
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_TEXT);
#endif
}

TEST_F(LengthDialogTest, TextBoxHasTheFocusSoCtrlVPastesAtOnce)
{
    OfferText("<a/>");
    // The window has the keyboard once the pointer is over it (no window
    // manager); nothing is clicked.
    script.Do([this] { Input().MouseMove(dialog.ClientToScreen(wxPoint(5, 5))); });
    script.WaitFor([this] { return wxWindow::FindFocus() == Body(); });
    script.Do([] { Input().Char('v', wxMOD_CONTROL); });
    script.WaitFor([this] { return Utf8(Body()->GetValue()) == "<a/>"; });
    script.Do([] { Input().Char(WXK_TAB); });
    script.WaitFor([this] { return wxWindow::FindFocus() == Ok(); });
    CheckOpenAndEnd();
    EXPECT_EQ(RunModal(), wxID_OK);
}

struct MeasureCase {
    const char* name;
    const char* charset;
    const char* text;  // UTF-8
    const char* line;
};

void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class MeasureTest : public LengthDialogTest, public testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasureTest, OkShowsTheLengthInBytes)
{
    const MeasureCase& c = GetParam();
    CodePageOverride charset(c.charset);
    script.Do([this, &c] { Body()->ChangeValue(wxString::FromUTF8(c.text)); });
    PressOk(c.line);
    script.Do([this, &c] { EXPECT_EQ(Utf8(dialog.BodyText()), c.text); });
    CheckOpenAndEnd();
    RunModal();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeasureTest,
    testing::Values(
        MeasureCase{"Empty", "UTF-8", "", "The length of xml body is: 0"},
        MeasureCase{"Abc", "UTF-8", "abc", "The length of xml body is: 3"},
        MeasureCase{"ChineseUtf8", "UTF-8", "<a>中文</a>", "The length of xml body is: 13"},
        MeasureCase{"ChineseGbk", "GBK", "<a>中文</a>", "The length of xml body is: 11"},
        MeasureCase{"LineBreaks", "UTF-8", "<a>\n</a>\n", "The length of xml body is: 9"},
        MeasureCase{"UnknownCharset", "NO-SUCH-SET", "abc",
                    "TALLYBOX_CODEPAGE: unknown charset \"NO-SUCH-SET\""}),
    [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

// Five megabytes: lines of an XML body, or all of it on one line.
wxString LongBody(bool oneLine)
{
    const wxString item = oneLine ? "<item>abcdefghij</item>" : "<item>abcdefghij</item>\n";
    wxString body;
    body.reserve(5 << 20);
    while (body.length() + item.length() <= (5 << 20))
        body += item;
    return body + wxString('x', (5 << 20) - body.length());
}

enum class PasteBy { CtrlV, ShiftInsert, MiddleClick };

struct PasteCase {
    const char* name;
    const char* before;  // the text box's text, the caret after its third character
    wxString pasted;
    PasteBy by;
    std::size_t bytes;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class PasteTest : public LengthDialogTest, public testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, PastedBodyIsMeasuredWholeAndTheWindowAnswers)
{
    const PasteCase& c = GetParam();
    if (c.by == PasteBy::MiddleClick)
        PANELCAST_SKIP_ON_WINDOWS("Windows has no primary selection");
    if (c.pasted.Contains("\r\n"))
        PANELCAST_SKIP_ON_WINDOWS("wxMSW's text box gives a pasted CR LF back as \\n");
    const bool isLong = c.pasted.length() > kWholeBodyChars;
    const wxString before(c.before);
    OfferText(c.pasted, c.by == PasteBy::MiddleClick);
    script.Do([this, &before] {
        Body()->ChangeValue(before);
        Body()->SetInsertionPoint(std::min<long>(3, before.length()));
        Input().MouseMove(dialog.ClientToScreen(wxPoint(5, 5)));
    });
    script.WaitFor([this] { return wxWindow::FindFocus() == Body(); });
    script.Do([this, &c] {
        switch (c.by) {
            case PasteBy::CtrlV: Input().Char('v', wxMOD_CONTROL); break;
            case PasteBy::ShiftInsert: Input().Char(WXK_INSERT, wxMOD_SHIFT); break;
            case PasteBy::MiddleClick:
                // Below the text's one line: the paste goes to its end.
                ClickAt(Body(), wxPoint(40, Body()->GetClientSize().y - 20), wxMOUSE_BTN_MIDDLE);
                break;
        }
    });
    const wxString expected = c.by == PasteBy::MiddleClick
                                  ? before + c.pasted
                                  : before.Left(3) + c.pasted + before.Mid(3);
    if (isLong) {
        script.WaitFor([this] { return dialog.ShowsPartOfTheBody(); });
        script.Do([this] {
            // Only the body's start was laid out, and the box says so.
            EXPECT_LE(Body()->GetValue().length(), kShownChars + 3);
            EXPECT_FALSE(Body()->IsEditable());
            EXPECT_TRUE(Body()->GetValue().StartsWith(wxString(GetParam().before).Left(3)));
        });
    } else {
        script.WaitFor([this, &expected] { return Body()->GetValue() == expected; });
    }
    PressOk("The length of xml body is: " + std::to_string(c.bytes));
    script.Do([this, &expected] {
        EXPECT_TRUE(dialog.BodyText() == expected);
        EXPECT_TRUE(Result()->IsShown());
    });
    CheckOpenAndEnd();
    RunModal();
    // The paste froze the window for seconds when the text box laid out the
    // whole body; it must now go on answering. The bound is generous.
    EXPECT_LT(script.LongestPauseMs(), 3000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasteTest,
    testing::Values(
        // A pasted text keeps its line breaks as they are: CR LF counts 2.
        PasteCase{"CrLfKept", "", "<a>\r\n</a>\r\n", PasteBy::CtrlV, 11},
        PasteCase{"ShiftInsertAtTheCaret", "<r></r>", "abc", PasteBy::ShiftInsert, 10},
        PasteCase{"ShortByMiddleClick", "<r/>", "abc", PasteBy::MiddleClick, 7},
        PasteCase{"LongLines", "", LongBody(false), PasteBy::CtrlV, 5 << 20},
        PasteCase{"LongLineAtTheCaret", "<r></r>", LongBody(true), PasteBy::CtrlV, (5 << 20) + 7},
        PasteCase{"LongByMiddleClick", "<r/>", LongBody(false), PasteBy::MiddleClick,
                  (5 << 20) + 4}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(LengthDialogTest, DeleteDropsALongBodyAndAPasteReplacesIt)
{
    OfferText(LongBody(true));
    script.Do([this] { Input().MouseMove(dialog.ClientToScreen(wxPoint(5, 5))); });
    script.WaitFor([this] { return wxWindow::FindFocus() == Body(); });
    script.Do([] { Input().Char('v', wxMOD_CONTROL); });
    script.WaitFor([this] { return dialog.ShowsPartOfTheBody(); });
    script.Do([this] {
        wxWindow* notice = nullptr;
        for (wxWindow* child : dialog.GetChildren())
            if (wxDynamicCast(child, wxStaticText) && child != Result() && child->IsShown())
                notice = child;
        ASSERT_NE(notice, nullptr);
        ExpectWholeTextShown(wxStaticCast(notice, wxStaticText),
                             "The box shows the start of this body of 5242880 characters; OK "
                             "measures all of it. Delete clears it, a paste replaces it.");
        EXPECT_LE(notice->GetRect().GetBottom(), Body()->GetRect().GetTop());
        // Neither typing nor a line break goes into the part shown.
        Input().Text("q");
        Input().Char(WXK_RETURN, wxMOD_CONTROL);
    });
    PressOk("The length of xml body is: 5242880");
    // Delete drops the whole body, and the box takes typing again.
    FocusBody();
    script.Do([] { Input().Char(WXK_DELETE); });
    script.WaitFor([this] { return !dialog.ShowsPartOfTheBody(); });
    script.Do([this] {
        EXPECT_EQ(Utf8(Body()->GetValue()), "");
        EXPECT_TRUE(Body()->IsEditable());
    });
    Type("ab", "ab");
    PressOk("The length of xml body is: 2");
    // A paste over a long body replaces it, even with a short text.
    FocusBody(wxPoint(250, 80));
    script.Do([] { Input().Char('v', wxMOD_CONTROL); });
    script.WaitFor([this] { return dialog.ShowsPartOfTheBody(); });
    script.Do([] {
        OfferText("xyz");
        Input().Char('v', wxMOD_CONTROL);
    });
    script.WaitFor([this] { return !dialog.ShowsPartOfTheBody(); });
    script.Do([this] {
        EXPECT_EQ(Utf8(Body()->GetValue()), "xyz");
        EXPECT_TRUE(Body()->IsEditable());
    });
    PressOk("The length of xml body is: 3");
    CheckOpenAndEnd();
    RunModal();
}

struct ResultLineCase {
    const char* name;
    const char* charset;
    const char* line;
};

void PrintTo(const ResultLineCase& c, std::ostream* os) { *os << c.name; }

class ResultLineTest : public LengthDialogTest,
                       public testing::WithParamInterface<ResultLineCase> {};

TEST_P(ResultLineTest, ShowsItsWholeText)
{
    CodePageOverride charset(GetParam().charset);
    script.Do([this] { Body()->ChangeValue("<a>abc</a>"); });
    PressOk(GetParam().line);
    script.Do([this] {
        // The wrapped line may differ from the text by its line breaks.
        ExpectWholeTextShown(Result(), GetParam().line);
        const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
        EXPECT_TRUE(client.Contains(Result()->GetRect()));
        EXPECT_FALSE(Result()->GetRect().Intersects(Ok()->GetRect()));
        EXPECT_FALSE(Result()->GetRect().Intersects(Body()->GetRect()));
    });
    CheckOpenAndEnd();
    RunModal();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResultLineTest,
    testing::Values(ResultLineCase{"Length", "UTF-8", "The length of xml body is: 10"},
                    ResultLineCase{"UnknownCharset", "NO-SUCH-SET",
                                   "TALLYBOX_CODEPAGE: unknown charset \"NO-SUCH-SET\""},
                    ResultLineCase{"LongCharsetName", "NO-SUCH-CHARACTER-SET-WITH-A-LONG-NAME",
                                   "TALLYBOX_CODEPAGE: unknown charset "
                                   "\"NO-SUCH-CHARACTER-SET-WITH-A-LONG-NAME\""}),
    [](const testing::TestParamInfo<ResultLineCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(LengthDialogTest, OkTwiceShowsTheSameLineAndStaysOpen)
{
    FocusBody();
    Type("abc", "abc");
    PressOk("The length of xml body is: 3");
    script.Do([this] { Result()->SetLabel("cleared by the test"); });
    PressOk("The length of xml body is: 3");
    CheckOpenAndEnd();
    EXPECT_EQ(RunModal(), wxID_OK);
}

TEST_F(LengthDialogTest, EditKeepsTheOldResultUntilOk)
{
    FocusBody();
    Type("abc", "abc");
    PressOk("The length of xml body is: 3");
    FocusBody(wxPoint(250, 80));
    Type("defg", "abcdefg");
    script.Do([this] {
        EXPECT_EQ(ResultText(), "The length of xml body is: 3");
        EXPECT_EQ(Utf8(dialog.BodyText()), "abc");
    });
    PressOk("The length of xml body is: 7");
    CheckOpenAndEnd();
    RunModal();
}

TEST_F(LengthDialogTest, EnterMeasuresAndCtrlEnterBreaksTheLine)
{
    FocusBody();
    Type("abc", "abc");
    script.Do([] { Input().Char(WXK_RETURN); });
    script.WaitFor([this] { return ResultText() == "The length of xml body is: 3"; });
    script.Do([this] { EXPECT_EQ(Utf8(Body()->GetValue()), "abc"); });
    script.Do([] { Input().Char(WXK_RETURN, wxMOD_CONTROL); });
    script.WaitFor([this] { return Utf8(Body()->GetValue()) == "abc\n"; });
    Type("d", "abc\nd");
    script.Do([this] { EXPECT_EQ(ResultText(), "The length of xml body is: 3"); });
    script.Do([] { Input().Char(WXK_RETURN); });
    script.WaitFor([this] { return ResultText() == "The length of xml body is: 5"; });
    // A line break typed over a selection replaces it, as any typing would.
    // "bc" and the line break: up to the last position but one, because
    // Windows' text box counts a line break as two positions.
    script.Do([this] { Body()->SetSelection(1, Body()->GetLastPosition() - 1); });
    script.Do([] { Input().Char(WXK_RETURN, wxMOD_CONTROL); });
    script.WaitFor([this] { return Utf8(Body()->GetValue()) == "a\nd"; });
    CheckOpenAndEnd();
    RunModal();
}

TEST_F(LengthDialogTest, EscEndsTheDialogWithoutMeasuring)
{
    FocusBody();
    Type("abc", "abc");
    script.Do([] { Input().Char(WXK_ESCAPE); });
    EXPECT_EQ(RunModal(), wxID_CANCEL);
    EXPECT_EQ(ResultText(), "");
}

TEST_F(LengthDialogTest, CloseBoxEndsTheDialog)
{
    // What the close box sends; there is no window manager to draw one.
    script.Do([this] { dialog.Close(); });
    EXPECT_EQ(RunModal(), wxID_CANCEL);
    EXPECT_EQ(ResultText(), "");
}

TEST_F(LengthDialogTest, RightClickOffersTheAboutItem)
{
    const std::unique_ptr<wxMenu> menu = dialog.CreateWindowMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 1u);
    const wxMenuItem* item = menu->FindItemByPosition(0);
    EXPECT_EQ(item->GetId(), 16);
    EXPECT_EQ(Utf8(item->GetItemLabel()), "关于 Tallybox(&A)...");
}

TEST_F(LengthDialogTest, AboutBoxOpensFromTheMenuAndClosesAlone)
{
    bool menuOpened = false;
    dialog.Bind(wxEVT_MENU_OPEN, [&menuOpened](wxMenuEvent& event) {
        menuOpened = true;
        event.Skip();
    });
    // Above the text box there is only the dialog itself.
    script.Do([this] {
        ClickAt(&dialog, dialog.ConvertDialogToPixels(wxPoint(200, 8)), wxMOUSE_BTN_RIGHT);
    });
    script.WaitFor([&menuOpened] { return menuOpened; });
    script.Do([] {
        Input().Char(WXK_DOWN);
        Input().Char(WXK_RETURN);
    });
    script.WaitFor([] { return OpenAboutBox() != nullptr; });
    script.Do([] {
        AboutDialog* about = OpenAboutBox();
        EXPECT_EQ(Utf8(about->GetTitle()), "关于 Tallybox");
        std::vector<wxStaticText*> labels;
        for (wxWindow* child : about->GetChildren())
            if (auto* label = wxDynamicCast(child, wxStaticText))
                labels.push_back(label);
        ASSERT_FALSE(labels.empty());
        // The program's own version, whole.
        ExpectWholeTextShown(labels.front(), "Tallybox Version " TALLYBOX_PROJECT_VERSION);
        EXPECT_EQ(Utf8(about->FindWindow(1)->GetLabel()), "确定");
        ClickOn(about->FindWindow(1));
    });
    script.WaitFor([] { return OpenAboutBox() == nullptr; });
    // Only the About box is gone; the dialog still measures.
    script.Do([this] { Body()->ChangeValue("abcd"); });
    PressOk("The length of xml body is: 4");
    CheckOpenAndEnd();
    EXPECT_EQ(RunModal(), wxID_OK);
}

TEST_F(LengthDialogTest, AboutBoxEndsWithEsc)
{
    script.Do([this] { dialog.CallAfter([this] { dialog.OnSysCommand(16); }); });
    script.WaitFor([] { return OpenAboutBox() != nullptr; });
    script.Do([] {
        ClickAt(OpenAboutBox(), wxPoint(5, 5));
        Input().Char(WXK_ESCAPE);
    });
    script.WaitFor([] { return OpenAboutBox() == nullptr; });
    CheckOpenAndEnd();
    EXPECT_EQ(RunModal(), wxID_OK);
}

}  // namespace
}  // namespace tallybox

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace
wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the dialog tests need an X display (run them under xvfb-run)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int result = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxEntryCleanup();
    return result;
}
