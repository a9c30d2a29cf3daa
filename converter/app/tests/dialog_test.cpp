// The main dialog in a real window: start-up, Add, DeleteAll, Convert and the
// preview's link area, with the modal windows replaced through seams.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/uiaction.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/app/about_dialog.h"
#include "converter/app/converter_dialog.h"
#include "converter/app/preview_window.h"
#include "converter/app/tests/gui_test_support.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using shell_testing::AnimatedGif;
using shell_testing::GrayBmp;
using shell_testing::RunUntil;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class DialogTest : public ::testing::Test {
protected:
    ConverterDialogSeams Seams() {
        ConverterDialogSeams seams;
        seams.chooseFile = [this](wxWindow*) -> std::optional<std::string> {
            if (choices.empty())
                return std::nullopt;
            auto choice = choices.front();
            choices.pop_front();
            return choice;
        };
        seams.showMessage = [this](wxWindow*, const wxString& text) { messages.push_back(text.utf8_string()); };
        seams.openWebPage = [this](const std::string& address) { opened.push_back(address); };
        return seams;
    }

    ConverterDialog& Open(std::vector<std::string> arguments) {
        // A dialog holds the output folder's lock to its end: the one before
        // closes first, as a program ends before the next one starts.
        dialog.reset();
        dialog = std::make_unique<ConverterDialog>(arguments, Seams());
        return *dialog;
    }
    ConverterDialog& OpenOnSource() { return Open({"panelcast", source.Path().string()}); }

    // Adds path through the Add button's handler, as if chosen in the dialog.
    void Add(const std::optional<std::string>& path) {
        choices.push_back(path);
        dialog->OnAdd();
    }

    std::string Index() const {
        const fs::path index = work.Path() / "adv" / "advertising.index";
        return fs::exists(index) ? ReadFile(index) : std::string();
    }
    std::vector<std::string> Output() const { return FileNames(work.Path() / "adv"); }

    void TearDown() override {
        if (dialog)
            dialog->Preview().WaitForPlayback();
        dialog.reset();
    }

    TempDir work;
    TempDir source;
    shell_testing::CurrentDirectory cwd{work.Path()};
    std::deque<std::optional<std::string>> choices;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    std::unique_ptr<ConverterDialog> dialog;
};

TEST_F(DialogTest, StartUpEmptiesTheOutputFolderAndConvertsPicturesBeforeTexts) {
    fs::create_directories(work.Path() / "adv" / "sub");
    WriteFile(work / "adv/old.dob", "old");
    WriteFile(work / "adv/advertising.index", "old.dob,3000\n\n");
    WriteFile(work / "adv/sub/deep.txt", "deep");
    WriteFile(source / "b.txt", "hello");
    WriteFile(source / "a.bmp", GrayBmp(2, 2));
    WriteFile(source / "c.BMP", GrayBmp(3, 1));
    WriteFile(source / "broken.bmp", "this is no picture");
    fs::create_directories(source.Path() / "deeper");
    WriteFile(source / "deeper/d.bmp", GrayBmp(2, 2));

    OpenOnSource();

    EXPECT_EQ(Output(), (std::vector<std::string>{"a.dob", "advertising.index", "b-01.txt", "c.dob", "sub"}));
    EXPECT_TRUE(FileNames(work.Path() / "adv" / "sub").empty());
    EXPECT_EQ(Index(), "a.dob,3000\n\nc.dob,3000\n\nb-01.txt,6000\n");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, OnlyTheFirstArgumentNamesTheSourceFolder) {
    TempDir other;
    WriteFile(source / "a.txt", "from the source");
    WriteFile(other / "z.txt", "from a later argument");

    Open({"panelcast"});
    EXPECT_TRUE(fs::is_directory(work.Path() / "adv"));
    EXPECT_TRUE(Output().empty()) << "a start without a source folder converts nothing";

    Open({"panelcast", source.Path().string(), other.Path().string()});
    EXPECT_EQ(Output(), (std::vector<std::string>{"a-01.txt", "advertising.index"}));
}

TEST_F(DialogTest, StartUpPlaysAnAnimationNamedLikeAPictureToItsEnd) {
    WriteFile(source / "anim.bmp", AnimatedGif(4, 0));
    WriteFile(source / "zz.bmp", GrayBmp(2, 2));

    OpenOnSource();

    EXPECT_EQ(Index(), "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,500\nanim-04.dob,1500\n\n"
                       "zz.dob,3000\n\n");
}

TEST_F(DialogTest, AddConvertsPicturesAnimationsAndTextsAndCancelDoesNothing) {
    WriteFile(source / "photo.bmp", GrayBmp(4, 3));
    WriteFile(source / "anim.gif", AnimatedGif(5, 0));
    WriteFile(source / "notes.txt", "a few words");
    Open({"panelcast"});

    Add(source / "photo.bmp");
    EXPECT_EQ(Index(), "photo.dob,3000\n\n");

    Add(source / "anim.gif");
    // Five frames of 100 ms: Add is back long before the last one.
    EXPECT_EQ(Index().find("anim-05.dob"), std::string::npos) << "Add returns while the animation still plays";
    dialog->Preview().WaitForPlayback();
    EXPECT_EQ(Index(), "photo.dob,3000\n\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,500\nanim-04.dob,500\n"
                       "anim-05.dob,1500\n\n");

    Add(source / "notes.txt");
    const auto before = Output();
    const auto indexBefore = Index();
    Add(std::nullopt);
    EXPECT_EQ(Output(), before);
    EXPECT_EQ(Index(), indexBefore);
    EXPECT_EQ(before, (std::vector<std::string>{"advertising.index", "anim-01.dob", "anim-02.dob", "anim-03.dob",
                                                "anim-04.dob", "anim-05.dob", "notes-01.txt", "photo.dob"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, AddLetsARunningAnimationFinishBeforeTheNextFile) {
    WriteFile(source / "first.gif", AnimatedGif(4, 0));
    WriteFile(source / "second.txt", "next");
    Open({"panelcast"});
    Add(source / "first.gif");
    Add(source / "second.txt");
    EXPECT_EQ(Index(), "first-01.dob,500\nfirst-02.dob,500\nfirst-03.dob,500\nfirst-04.dob,1500\n\n"
                       "second-01.txt,6000\n");
}

TEST_F(DialogTest, AddReportsAFileThatCannotBeRead) {
    Open({"panelcast"});
    Add(source / "missing.txt");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Cant find file!"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("missing.txt"), std::string::npos) << messages[0];
}

TEST_F(DialogTest, AReportNamesAFileWhoseNameIsNoUtf8) {
    Open({"panelcast"});
    Add(source / "caf\xe9.txt");  // Latin-1 bytes, and no such file
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Cant find file!"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("caf"), std::string::npos) << messages[0];
}

TEST_F(DialogTest, DeleteAllWaitsForTheAnimationAndCanBePressedTwice) {
    WriteFile(source / "anim.gif", AnimatedGif(4, 0));
    fs::create_directories(work.Path() / "adv" / "keep");
    Open({"panelcast"});
    Add(source / "anim.gif");
    ASSERT_EQ(Index().find("anim-04.dob"), std::string::npos) << "the animation is still playing";

    dialog->OnDeleteAll();
    EXPECT_FALSE(dialog->Preview().IsPlaying());
    EXPECT_EQ(Output(), std::vector<std::string>{"keep"}) << "no frame may be written after the deletion";

    dialog->OnDeleteAll();
    EXPECT_EQ(Output(), std::vector<std::string>{"keep"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, ConvertWithoutAScriptSaysSo) {
    Open({"panelcast"});
    dialog->OnConvert();
    EXPECT_EQ(messages, std::vector<std::string>{"启动出错!"});
    fs::create_directories(work.Path() / "adv.sh");  // a folder is no script either
    dialog->OnConvert();
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(DialogTest, ConvertStartsTheScriptInTheCurrentDirectoryAfterTheAnimation) {
    WriteFile(work / "adv.sh", "cat adv/advertising.index > packed.tmp && mv packed.tmp packed\n");
    WriteFile(source / "anim.gif", AnimatedGif(3, 0));
    Open({"panelcast"});
    Add(source / "anim.gif");

    dialog->OnConvert();
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(RunUntil([this] { return fs::exists(work.Path() / "packed"); })) << "the script did not run";
    EXPECT_EQ(ReadFile(work.Path() / "packed"), "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n");
}

TEST_F(DialogTest, ThePreviewLinkAreaFollowsThePictureSize) {
    WriteFile(source / "small.bmp", GrayBmp(10, 8));
    Open({"panelcast"});
    dialog->Show();
    ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    shell_testing::RunFor(std::chrono::milliseconds(300));

    wxUIActionSimulator mouse;
    auto clickAt = [&](wxPoint client) {
        mouse.MouseMove(dialog->ClientToScreen(client));
        shell_testing::RunFor(std::chrono::milliseconds(100));
        mouse.MouseClick();
        shell_testing::RunFor(std::chrono::milliseconds(200));
    };

    const wxRect empty = dialog->LinkArea();
    EXPECT_EQ(empty, wxRect(dialog->ConvertDialogToPixels(wxPoint(20, 16)),
                            dialog->ConvertDialogToPixels(wxSize(44, 36))));
    clickAt(empty.GetPosition() + wxPoint(empty.width - 2, empty.height - 2));
    EXPECT_EQ(opened, std::vector<std::string>{kWebPageAddress}) << "a click opens the page with no picture";

    Add(source / "small.bmp");
    shell_testing::RunFor(std::chrono::milliseconds(100));
    const wxRect area = dialog->LinkArea();
    EXPECT_EQ(area, wxRect(empty.GetPosition(), wxSize(10, 8)));
    clickAt(area.GetPosition() + wxPoint(9, 7));
    EXPECT_EQ(opened.size(), 2u) << "inside the picture";
    clickAt(area.GetPosition() + wxPoint(10, 7));
    clickAt(area.GetPosition() + wxPoint(empty.width - 2, empty.height - 2));
    EXPECT_EQ(opened.size(), 2u) << "outside the picture, where the empty preview was";
    dialog->Hide();
}

TEST(DialogPaths, FoldersOfAnyLengthWork) {
    TempDir root;
    fs::path work = root.Path();
    while (work.string().size() < 400)
        work /= std::string(60, 'w');
    const fs::path source = work / std::string(120, 's');
    fs::create_directories(source);
    WriteFile(source / "notes.txt", "words");
    WriteFile(work / "adv.sh", "touch packed\n");
    shell_testing::CurrentDirectory cwd(work);
    std::vector<std::string> messages;
    ConverterDialogSeams seams;
    seams.showMessage = [&](wxWindow*, const wxString& text) { messages.push_back(text.utf8_string()); };

    ConverterDialog dialog({"panelcast", source.string()}, seams);
    EXPECT_EQ(dialog.CurrentDir(), work.string());
    EXPECT_EQ(ReadFile(work / "adv" / "advertising.index"), "notes-01.txt,6000\n");
    dialog.OnConvert();
    EXPECT_TRUE(RunUntil([&] { return fs::exists(work / "packed"); }));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, WindowHasItsCaptionButtonsAndLayout) {
    Open({"panelcast"});
    EXPECT_EQ(dialog->GetTitle(), "Panelcast");
    EXPECT_EQ(dialog->GetClientSize(), dialog->ConvertDialogToPixels(wxSize(384, 250)));
    EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(dialog->HasFlag(wxMINIMIZE_BOX));
    EXPECT_FALSE(dialog->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(dialog->GetIcons().GetIcon(wxSize(32, 32)).IsOk());
    EXPECT_TRUE(dialog->GetIcons().GetIcon(wxSize(16, 16)).IsOk());

    struct Control {
        int id;
        const char* label;
        wxPoint position;
        wxSize size;
    };
    const Control controls[] = {
        {kIdAbout, "About", {241, 215}, {50, 16}},     {kIdPreview, "", {20, 16}, {44, 36}},
        {kIdAdd, "Add", {87, 216}, {48, 15}},          {kIdConvert, "Convert", {189, 216}, {48, 15}},
        {kIdDeleteAll, "DeleteAll", {139, 216}, {48, 15}},
    };
    const wxWindowList& children = dialog->GetChildren();
    ASSERT_EQ(children.size(), std::size(controls));
    std::size_t order = 0;
    for (const Control& control : controls) {
        SCOPED_TRACE(control.id);
        wxWindow* window = children[order++];
        EXPECT_EQ(window->GetId(), control.id) << "tab order";
        EXPECT_EQ(window->GetLabel(), control.label);
        EXPECT_EQ(window->GetPosition(), dialog->ConvertDialogToPixels(control.position));
        EXPECT_EQ(window->GetSize(), dialog->ConvertDialogToPixels(control.size));
    }
    auto* about = dynamic_cast<wxButton*>(dialog->FindWindow(kIdAbout));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(dialog->GetDefaultItem(), about);
    EXPECT_FALSE(dialog->PreviewArea().AcceptsFocus());
    EXPECT_TRUE(dialog->PreviewArea().GetCursor().IsOk()) << "the hand over the preview";
    EXPECT_FALSE(dialog->GetCursor().IsOk()) << "the default cursor elsewhere";
}

TEST(PreviewCursor, IsOurOwnHandWithItsHotSpotAtTheFingerTip) {
    const wxImage hand = HandCursorImage();
    ASSERT_TRUE(hand.IsOk());
    EXPECT_EQ(hand.GetSize(), wxSize(32, 32));
    EXPECT_EQ(hand.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 12);
    EXPECT_EQ(hand.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 1);
    // The hot spot is on the finger, and nothing of the hand lies above it.
    EXPECT_FALSE(hand.IsTransparent(12, 1));
    for (int x = 0; x < 32; ++x)
        EXPECT_TRUE(hand.IsTransparent(x, 0)) << x;
    EXPECT_TRUE(MakeHandCursor().IsOk());
}

TEST(OpenFileDialog, OffersFourCaseBlindFileTypesAndStartsAtGifpic) {
    const auto dialog = NewOpenFileDialog(nullptr);
    EXPECT_EQ(dialog->GetMessage(), "Select Picture");
    EXPECT_EQ(dialog->GetFilename(), "Gifpic");
    EXPECT_EQ(dialog->GetFilterIndex(), 0);

    GSList* list = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog->GetHandle()));
    std::vector<GtkFileFilter*> filters;
    for (GSList* item = list; item; item = item->next)
        filters.push_back(GTK_FILE_FILTER(item->data));
    g_slist_free(list);
    ASSERT_EQ(filters.size(), 4u);

    auto passes = [&](std::size_t filter, const char* name) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        return gtk_file_filter_filter(filters[filter], &info) != FALSE;
    };
    struct Case {
        std::size_t filter;
        const char* shown;
        std::vector<const char*> matching;
        std::vector<const char*> other;
    };
    const Case cases[] = {
        {0, "BMP Files(*.bmp)", {"a.bmp", "B.BMP", "c.Bmp"}, {"a.gif", "bmp", "a.bmp.txt"}},
        {1, "GIF Files(*.gif)", {"a.gif", "B.GIF", "c.gIf"}, {"a.bmp"}},
        {2, "TXT Files(*.txt)", {"a.txt", "B.TXT"}, {"a.text"}},
        {3, "All Files (*.*)", {"a.bmp", "README", "x.y.z"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_STREQ(gtk_file_filter_get_name(filters[c.filter]), c.shown);
        for (const char* name : c.matching)
            EXPECT_TRUE(passes(c.filter, name)) << name;
        for (const char* name : c.other)
            EXPECT_FALSE(passes(c.filter, name)) << name;
    }
}

TEST(AboutBox, HasItsCaptionAndAnOkButton) {
    AboutDialog about(nullptr);
    EXPECT_EQ(about.GetTitle(), "About Panelcast");
    EXPECT_EQ(about.GetClientSize(), about.ConvertDialogToPixels(wxSize(235, 86)));
    auto* ok = dynamic_cast<wxButton*>(about.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), "OK");
}

}  // namespace
}  // namespace panelcast
