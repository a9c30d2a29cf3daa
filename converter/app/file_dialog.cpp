#include "converter/app/file_dialog.h"

#include <wx/filedlg.h>

namespace panelcast {

namespace {
// Every picture, clip and text the program reads, by extension: the formats
// the picture loader knows by their first bytes under their usual names,
// those it knows by name alone (see picture_format.cpp), texts and video
// clips.
constexpr const char* kReadExtensions[] = {"bmp",  "gif",  "png",  "jpg",  "jpeg", "tif",  "tiff", "ico",
                                           "webp", "heic", "heif", "avif", "svg",  "svgz", "tga",  "xpm",
                                           "xbm",  "pnm",  "ppm",  "pgm",  "pbm",  "icns", "ani",  "txt",
                                           "mp4",  "mov",  "m4v",  "3gp",  "mkv",  "webm", "avi",  "mpg",
                                           "mpeg", "ts",
};

#ifdef __WXGTK__
// GTK matches patterns case-sensitively: "*.[bB][mM][pP]" matches any case.
wxString AnyCase(const char* extension) {
    wxString pattern = "*.";
    for (const char* c = extension; *c; ++c)
        pattern << '[' << wxString(*c).Lower() << wxString(*c).Upper() << ']';
    return pattern;
}
#else
wxString AnyCase(const char* extension) { return wxString("*.") + wxString(extension).Upper(); }
#endif
}  // namespace

wxString OpenFileFilter() {
    wxString everything;
    for (const char* extension : kReadExtensions)
        everything << (everything.empty() ? "" : ";") << AnyCase(extension);
    return "Pictures and texts|" + everything + "|BMP Files(*.bmp)|" + AnyCase("bmp") + "|GIF Files(*.gif)|" +
           AnyCase("gif") + "|TXT Files(*.txt)|" + AnyCase("txt") +
#ifdef __WXGTK__
           "|All Files (*.*)|*";
#else
           "|All Files (*.*)|*.*";
#endif
}

std::unique_ptr<wxFileDialog> NewOpenFileDialog(wxWindow* parent) {
    auto dialog = std::make_unique<wxFileDialog>(parent, "Select Picture", wxEmptyString, "Gifpic",
                                                 OpenFileFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dialog->SetFilterIndex(0);
    return dialog;
}

std::optional<std::string> ChooseFileWithDialog(wxWindow* parent) {
    auto dialog = NewOpenFileDialog(parent);
    if (dialog->ShowModal() != wxID_OK) return std::nullopt;
    return PathOfText(dialog->GetPath());
}

std::string PathOfText(const wxString& text) {
#ifdef _WIN32
    return text.utf8_string();
#else
    return std::string(text.fn_str());
#endif
}

wxString TextOfPath(const std::string& path) {
#ifdef _WIN32
    return wxString::FromUTF8(path);
#else
    return wxString(path.c_str(), *wxConvFileName);
#endif
}

}  // namespace panelcast
