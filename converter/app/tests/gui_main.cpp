// The GUI tests run inside a wxWidgets application of their own; the dialog
// and its handlers are driven from the test bodies.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "converter/app/picture_settings.h"
#include "tests/support/test_support.h"

namespace {

class TestApp final : public wxApp {
public:
    // No command line parsing: the arguments belong to GoogleTest.
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest does it at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

#ifdef _WIN32
    // The settings of the Wine prefix's user must not reach the tests (on
    // Linux CTest points XDG_CONFIG_HOME away): an empty folder of their own.
    testing_support::TempDir settings;
    testing_support::ScopedEnv settingsHome(panelcast::kSettingsHomeVariable,
                                            settings.Path().string().c_str());
#endif
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start wxWidgets (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int result = 0;
    {
        // The tests pump events with Yield, which does nothing without an
        // active loop on every port but GTK.
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
