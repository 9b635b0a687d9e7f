// The skin gallery: every toolkit control in every state, for reviewers. Without arguments it
// shows the gallery dialog; with --grab DIR it writes one PNG per control state into DIR; with
// --grab-main DIR [PICTURE] it writes screen pictures of the themed main window into DIR; with
// --bench-open FILE.hdr it times opening FILE in the main window; with --grab-create DIR FILE...
// it writes the create dialog fed with the files; with --bench-quick FILE.hdr [--grab DIR] it
// times the Tone Mapping dialog's Quick preview; with --bench-process FILE.hdr [--method N] [--16]
// it times Process and the longest pause of the event loop; with --bench-preview FILE... it times
// each file's preview in the open and create dialogs; with --bench-preview-flood FILE... LAST it
// passes over the files in the open dialog and times LAST's preview and the work left behind;
// with --grab-align DIR --ev E1,E2,... FILE... it
// runs the Align Files dialog on the pictures; with --bench-reentry it runs the table of long work
// against what a user does meanwhile; with --bench-long-work it times the long works on big
// pictures up to the moment the window is ready again; --help lists the options.

#include "GalleryBatch.h"
#include "GalleryGrab.h"
#include "GalleryAlign.h"
#include "GalleryBenchLongWork.h"
#include "GalleryBenchOpen.h"
#include "GalleryBenchPreview.h"
#include "GalleryBenchPreviewFlood.h"
#include "GalleryBenchProcess.h"
#include "GalleryCreatePage.h"
#include "GalleryDialog.h"
#include "GalleryEditDialogs.h"
#include "GalleryMainWindow.h"
#include "GalleryPickers.h"
#include "GalleryPreviews.h"
#include "GalleryReentry.h"
#include "GalleryToneMap.h"

#include "app/AboutDlg.h"
#include "platform/qt/ApplicationSetup.h"
#include "platform/qt/MessageBeep.h"
#include "platform/qt/WinConstants.h"
#include "ui/SkinButton.h"
#include "ui/SkinMessageBox.h"
#include "ui/SkinSlider.h"
#include "ui/TaskProgressDlg.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

namespace {
// Saves pictures into one folder, counting every attempt and remembering whether any failed.
class Grabber {
public:
    explicit Grabber(const QString& folder) : m_folder(folder) {}

    bool Save(QWidget* widget, const QString& name)
    {
        // Once one save fails, m_ok stays false, so this and every later call return false; the
        // count still rises, so the printed total counts attempts.
        if (!SaveWidgetPicture(widget, m_folder + u'/' + name + QStringLiteral(".png")))
            m_ok = false;
        ++m_count;
        return m_ok;
    }
    bool Ok() const { return m_ok; }
    int Count() const { return m_count; }

private:
    QString m_folder;
    bool m_ok = true;
    int m_count = 0;
};

// A state is set on a control, grabbed and taken back.
struct ButtonState {
    // Picture name suffix after the prefix and a dash, as in "push-hover".
    const char* name;
    // Applied to a button that GrabButtonStates has just reset, so it needs no undo of its own.
    std::function<void(CSkinButton*)> apply;
};

// Built once on first call; used for both the push and the arrow button.
const std::vector<ButtonState>& PushStates()
{
    static const std::vector<ButtonState> states = {
        {"normal", [](CSkinButton*) {}},
        {"hover", [](CSkinButton* b) { b->m_bHover = true; }},
        {"pressed", [](CSkinButton* b) { b->setDown(true); }},
        {"focused", [](CSkinButton* b) { b->m_bHighlighted = true; }},
        {"disabled", [](CSkinButton* b) { b->setEnabled(false); }},
        {"accent", [](CSkinButton* b) { b->m_bAccent = true; }},
        {"accent-hover", [](CSkinButton* b) { b->m_bAccent = b->m_bHover = true; }},
        {"accent-focused", [](CSkinButton* b) { b->m_bAccent = b->m_bHighlighted = true; }},
        {"footer", [](CSkinButton* b) { b->m_bFooter = true; }},
    };
    return states;
}

// Used for the check box, the tag and Radio B.
const std::vector<ButtonState>& CheckStates()
{
    static const std::vector<ButtonState> states = {
        {"unchecked", [](CSkinButton*) {}},
        {"unchecked-hover", [](CSkinButton* b) { b->m_bHover = true; }},
        {"checked", [](CSkinButton* b) { b->SetCheck(BST_CHECKED); }},
        {"checked-hover", [](CSkinButton* b) { b->SetCheck(BST_CHECKED), b->m_bHover = true; }},
        {"disabled", [](CSkinButton* b) { b->setEnabled(false); }},
        {"footer", [](CSkinButton* b) { b->m_bFooter = true; }},
        {"footer-hover", [](CSkinButton* b) { b->m_bFooter = b->m_bHover = true; }},
    };
    return states;
}

void GrabButtonStates(Grabber& grab, CGalleryDialog& dialog, int id, const char* prefix,
                      const std::vector<ButtonState>& states)
{
    // The static_cast assumes the id's control is a CSkinButton.
    auto* button = static_cast<CSkinButton*>(dialog.FindSkinControl(id));
    for (const ButtonState& state : states) {
        // The check and the three flags are saved so the dialog keeps its OnInitDialog states,
        // such as the checked box, after the loop.
        const bool wasChecked = button->GetCheckState();
        const bool accent = button->m_bAccent, highlighted = button->m_bHighlighted, footer = button->m_bFooter;
        // Each state starts from a plain unchecked button, so no state leaks into the next
        // picture.
        button->SetCheck(BST_UNCHECKED);
        button->m_bAccent = button->m_bHighlighted = button->m_bFooter = button->m_bHover = false;
        state.apply(button);
        grab.Save(button, QString::fromUtf8(prefix) + u'-' + QString::fromUtf8(state.name));
        // Undoes whatever apply may have changed, then puts back the saved flags and check; hover
        // is always left false.
        button->setDown(false);
        button->setEnabled(true);
        button->m_bHover = false;
        button->m_bAccent = accent;
        button->m_bHighlighted = highlighted;
        button->m_bFooter = footer;
        button->SetCheck(wasChecked ? BST_CHECKED : BST_UNCHECKED);
    }
}

// One slider goes through every mode and range and is then put back to the OnInitDialog setup of
// 0..255 at 96.
void GrabSliders(Grabber& grab, CGalleryDialog& dialog)
{
    auto* slider = static_cast<CSkinSlider*>(dialog.FindSkinControl(IDC_G_SLIDER));
    // relative selects the drag mode, and pos is passed with the range.
    const struct {
        const char* name;
        bool relative, enabled;
        int min, max, pos;
    } states[] = {
        {"slider-classic-start", false, true, 0, 255, 0},
        {"slider-classic-middle", false, true, 0, 255, 128},
        {"slider-classic-end", false, true, 0, 255, 255},
        {"slider-classic-disabled", false, false, 0, 255, 128},
        {"slider-classic-empty-range", false, true, 5, 5, 5},
        {"slider-wheel", true, true, 0, 255, 128},
        {"slider-wheel-disabled", true, false, 0, 255, 128},
    };
    // For each state, mode, enabled flag and range are all set before the save;
    // "slider-classic-empty-range" has min equal to max.
    for (const auto& state : states) {
        dialog.SetSliderDragMode(IDC_G_SLIDER, state.relative, false, 1.0f);
        dialog.EnableSlider(IDC_G_SLIDER, state.enabled);
        dialog.SetSliderRange(IDC_G_SLIDER, state.min, state.max, state.pos);
        grab.Save(slider, QString::fromUtf8(state.name));
    }
    // Restores classic mode, enabled, and range 0..255 at 96, the values OnInitDialog set.
    dialog.SetSliderDragMode(IDC_G_SLIDER, false, false, 1.0f);
    dialog.EnableSlider(IDC_G_SLIDER, true);
    dialog.SetSliderRange(IDC_G_SLIDER, 0, 255, 96);
}

// Each control changed here is put back afterwards: the gradient to its OnInitDialog colours and
// layout, the progress bar to 60.
void GrabSmallControls(Grabber& grab, CGalleryDialog& dialog)
{
    grab.Save(dialog.GetSkinControl(IDC_G_SLIDER_EDIT), QStringLiteral("edit"));
    grab.Save(dialog.GetSkinControl(IDC_G_READONLY_EDIT), QStringLiteral("edit-readonly"));
    grab.Save(&dialog.m_gradient, QStringLiteral("gradient-horizontal"));
    dialog.m_gradient.SetColors(RGB(0, 0, 0), RGB(255, 255, 255), false);
    grab.Save(&dialog.m_gradient, QStringLiteral("gradient-vertical"));
    dialog.m_gradient.SetColors(RGB(53, 59, 73), RGB(86, 152, 223), true);
    grab.Save(&dialog.m_list, QStringLiteral("listbox"));
    for (int pos : {0, 50, 100}) {
        dialog.m_progress.SetPos(pos);
        // Files are named progressbar-0, progressbar-50 and progressbar-100.
        grab.Save(&dialog.m_progress, QStringLiteral("progressbar-%1").arg(pos));
    }
    dialog.m_progress.SetPos(60);
}

// The box is modal, so a zero-delay timer queued before DoModal runs inside its event loop, saves
// it and ends it with IDCANCEL so DoModal returns. box is the timer's context, and both captured
// references outlive DoModal.
void GrabMessageBox(Grabber& grab, const QString& name, const QString& text, unsigned type)
{
    CSkinMessageBox box(nullptr, text, QString(), type, 0);
    QTimer::singleShot(0, &box, [&box, &grab, name]() {
        grab.Save(&box, name);
        box.EndDialog(IDCANCEL);
    });
    box.DoModal();
}

// A first picture at 45 percent with a short status, then a second with the long path.
void GrabProgressDialog(Grabber& grab)
{
    CTaskProgressDlg progress(QStringLiteral("Merging Exposures"));
    progress.Create(nullptr);
    progress.SetStatus(QStringLiteral("Loading IMG_0042.JPG"));
    progress.SetPos(45);
    grab.Save(&progress, QStringLiteral("dialog-progress"));
    // A path longer than the status line: the folder is cut short, the file name stays.
    progress.SetStatus(QStringLiteral("/home/photographer/Pictures/2026/summer holiday/day three at the harbour/"
                                      "brackets/desk_ev-2.jpg"));
    grab.Save(&progress, QStringLiteral("dialog-progress-long-path"));
}

// A child-style template has no caption; it is shown inside a plain host widget sized from the
// template's 120 by 50 units through DluToPixelsX and DluToPixelsY.
void GrabChildDialog(Grabber& grab)
{
    static const DialogControlRow rows[] = {
        {IDC_G_CHECK, ControlKind::Button, "Pane check box", 8, 8, 80, 10,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {IDC_G_PUSH, ControlKind::Button, "Pane button", 8, 24, 60, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0},
    };
    static const DialogTemplate pane = {9001, 120, 50, WS_CHILD, "", rows};
    QWidget host;
    host.resize(DluToPixelsX(120), DluToPixelsY(50));
    CSkinDialog dialog(&pane);
    dialog.Create(&host);
    grab.Save(&dialog, QStringLiteral("dialog-child-style"));
}

// Returns 0 only when every picture and every sub-page succeeded, and 1 when the folder can't be
// made or anything failed.
int GrabAll(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // An empty beep handler keeps the message boxes below silent.
    SetMessageBeepHandler([](unsigned) {});
    Grabber grab(folder);
    CGalleryDialog dialog;
    dialog.Create(nullptr);
    // Lets the new dialog run its pending events before the first grab.
    QApplication::processEvents();
    grab.Save(&dialog, QStringLiteral("dialog-gallery"));
    // The close-button hover flag is set for one picture only, then cleared.
    dialog.m_bCloseHover = true;
    grab.Save(&dialog, QStringLiteral("dialog-close-hover"));
    dialog.m_bCloseHover = false;

    GrabButtonStates(grab, dialog, IDC_G_PUSH, "push", PushStates());
    GrabButtonStates(grab, dialog, IDC_G_ARROW, "arrow", PushStates());
    GrabButtonStates(grab, dialog, IDC_G_CHECK, "check", CheckStates());
    GrabButtonStates(grab, dialog, IDC_G_TAG, "tag", CheckStates());
    GrabButtonStates(grab, dialog, IDC_G_RADIO_B, "radio", CheckStates());
    GrabSliders(grab, dialog);
    GrabSmallControls(grab, dialog);
    GrabMessageBox(grab, QStringLiteral("dialog-messagebox-ok"),
                   QStringLiteral("Cannot open file\nThe file is not a Radiance HDR file."), MB_OK);
    GrabMessageBox(grab, QStringLiteral("dialog-messagebox-yesno"),
                   QStringLiteral("Abort Exporting?\nDo you want to abort the Export?"), MB_YESNO | MB_ICONQUESTION);
    GrabMessageBox(grab, QStringLiteral("dialog-messagebox-yesnocancel"),
                   QStringLiteral("Save changes to Harbour.hdr?"), MB_YESNOCANCEL | MB_ICONWARNING);
    GrabMessageBox(grab, QStringLiteral("dialog-messagebox-replace-source"),
                   QStringLiteral("Source photograph!\ndesk_ev-2.jpg is one of the photographs this picture was made "
                                  "from.\nReplacing it loses the original. Do you want to replace it?"),
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    // Texts the standard box cannot show whole take the long one.
    GrabMessageBox(grab, QStringLiteral("dialog-messagebox-long-batch-replace"),
                   QStringLiteral("Source photograph!\nThis batch run would replace 7 files in /home/me/Pictures/shoot:\n"
                                  "shot_1.jpg (photograph)\nshot_2.jpg (photograph)\nshot_3.jpg (photograph)\n"
                                  "shot_4.jpg\nshot_5.jpg\nand 2 more.\n3 of them are photographs. Replacing them "
                                  "loses the originals. Do you want to replace them?"),
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    GrabMessageBox(grab, QStringLiteral("dialog-messagebox-long-path"),
                   QStringLiteral("No application!\nThere is no application installed to open PDF files. Open the "
                                  "tutorial with any PDF viewer; it is here:\n"
                                  "/home/photographer/projects/halvora-hdr/build-release/app/Halvora.pdf"),
                   MB_OK);
    GrabMessageBox(grab, QStringLiteral("dialog-messagebox-noheading"),
                   QStringLiteral("A message without a heading line."), MB_OKCANCEL);
    GrabProgressDialog(grab);
    CAboutDlg about;
    about.Create(nullptr);
    grab.Save(&about, QStringLiteral("dialog-about"));
    GrabChildDialog(grab);
    // These return a count, or a negative number on failure; std::max(…, 0) keeps a negative out
    // of the printed total, and the failure shows in the exit code.
    const int previewPages = GrabPreviewPages(folder);
    const int editPages = GrabEditDialogPages(folder);
    const bool toneMapPage = GrabToneMapDialog(folder);
    const int pickerPages = GrabPickerPages(folder);
    const int panelPages = GrabPanelPages(folder);
    // Last: it moves the profile to a scratch folder.
    const int batchPages = GrabBatchPages(folder);
    std::printf("%d pictures written to %s\n",
                grab.Count() + std::max(previewPages, 0) + std::max(editPages, 0) + (toneMapPage ? 2 : 0) +
                    std::max(pickerPages, 0) + std::max(panelPages, 0) + std::max(batchPages, 0),
                qPrintable(folder));
    return grab.Ok() && previewPages >= 0 && editPages >= 0 && toneMapPage && pickerPages >= 0 && panelPages >= 0 &&
                   batchPages >= 0
               ? 0
               : 1;
}
}  // namespace

namespace {
// Printed to stdout for --help and to stderr after an unknown option.
const char* const kUsage[] = {
    "usage: halvora-gallery [OPTION]",
    "  (none)                              the gallery dialog",
    "  --grab DIR                          one picture per control state",
    "  --grab-main DIR [PICTURE]           the themed main window",
    "  --grab-create DIR FILE...           the create dialog fed with the files",
    "  --grab-align DIR --ev E1,E2,... FILE...  the Align Files dialog on the pictures",
    "  --show-sample SECONDS               the Tone Mapping dialog with a sample window",
    "  --bench-open FILE.hdr               times opening FILE in the main window",
    "  --bench-quick FILE.hdr [--grab DIR] times the Quick preview",
    "  --bench-process FILE.hdr [--method N] [--16]  times Process and the event loop's longest pause",
    "  --bench-preview FILE...             times each file's preview and the event loop's longest pause",
    "  --bench-preview-flood FILE... LAST  passes over the files 50 ms apart, then times LAST's preview,",
    "                                      the CPU spent after it and the peak memory",
    "  --bench-reentry                     long work against what a user does meanwhile",
    "  --bench-long-work                   times long works to the window ready again, and their pauses",
    "  --help                              this list",
};
// Every argument starting with "--" must be one of these, including value-only flags such as --ev,
// --method and --16; a file name starting with "--" is refused too.
const char* const kKnownOptions[] = {"--grab",         "--grab-main",     "--grab-create", "--grab-align",
                                     "--ev",           "--show-sample",   "--bench-open",  "--bench-quick",
                                     "--bench-process", "--method",       "--16",          "--bench-reentry",
                                     "--bench-long-work", "--bench-preview", "--bench-preview-flood",
                                     "--help"};

void PrintUsage(std::FILE* stream)
{
    for (const char* line : kUsage)
        std::fprintf(stream, "%s\n", line);
}

// Options are ours when they start with "--"; Qt takes the others.
bool IsUnknownOption(std::string_view arg)
{
    // Arguments without "--" pass as values or Qt's own options, but "-h" is refused: "-platform"
    // passes, "-h" and "--foo" both end with usage and exit 2.
    if (arg.substr(0, 2) != "--")
        return arg == "-h";
    return std::none_of(std::begin(kKnownOptions), std::end(kKnownOptions),
                        [arg](const char* known) { return arg == known; });
}
}  // namespace

int main(int argc, char** argv)
{
    // Arguments are checked in order, so "--foo --help" exits 2 and "--help --foo" prints usage
    // and exits 0.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            PrintUsage(stdout);
            return 0;
        }
        if (IsUnknownOption(argv[i])) {
            std::fprintf(stderr, "halvora-gallery: unknown option %s\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }
    // The benchmarks and the Align Files page need no screen.
    for (int i = 1; i < argc; ++i)
        if ((std::string_view(argv[i]) == "--bench-open" || std::string_view(argv[i]) == "--bench-quick" ||
             std::string_view(argv[i]) == "--bench-process" || std::string_view(argv[i]) == "--bench-reentry" ||
             std::string_view(argv[i]) == "--bench-long-work" || std::string_view(argv[i]) == "--bench-preview" ||
             std::string_view(argv[i]) == "--bench-preview-flood" || std::string_view(argv[i]) == "--grab-align") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created only after the loop above, because Qt reads QT_QPA_PLATFORM when the application
    // object is built.
    QApplication app(argc, argv);
    SetupApplication(app);
    // args[0] is the program; the index arithmetic below counts from there.
    const QStringList args = QApplication::arguments();
    // Each option takes a value; the first one given runs.
    const struct {
        // Looked up in args as an exact match.
        const char* option;
        // Printed after "usage: halvora-gallery " when the option is the last argument.
        const char* usage;
        // Gets the argument right after the option.
        std::function<int(const QString& value)> run;
    } options[] = {
        {"--grab-main", "--grab-main DIR [PICTURE]",
         [&args](const QString& dir) {
             // PICTURE is two past the option, so "--grab-main out pic.hdr" gives pic.hdr;
             // QStringList::value returns an empty string past the end, which leaves PICTURE
             // optional.
             return GrabMainWindowScenes(dir, args.value(args.indexOf(QStringLiteral("--grab-main")) + 2));
         }},
        {"--bench-open", "--bench-open FILE.hdr", BenchOpen},
        // Before --grab, which it may carry as the folder for its picture.
        {"--bench-quick", "--bench-quick FILE.hdr [--grab DIR]",
         [&args](const QString& file) {
             const qsizetype grabAt = args.indexOf(QStringLiteral("--grab"));
             // Without --grab the preview is timed but no picture folder is passed.
             return BenchQuickPreview(file, grabAt >= 0 ? args.value(grabAt + 1) : QString());
         }},
        {"--bench-process", "--bench-process FILE.hdr [--method N] [--16]",
         [&args](const QString& file) {
             const qsizetype methodAt = args.indexOf(QStringLiteral("--method"));
             // ok starts true only when --method is absent; otherwise toInt decides, so "--method
             // x" or a trailing "--method" prints usage and exits 2.
             bool ok = methodAt < 0;
             const int method = methodAt < 0 ? 0 : args.value(methodAt + 1).toInt(&ok);
             if (!ok) {
                 std::fprintf(stderr, "usage: halvora-gallery --bench-process FILE.hdr [--method N] [--16]\n");
                 return 2;
             }
             // --16 takes no value; its presence alone is passed on.
             return BenchProcess(file, method, args.contains(QStringLiteral("--16")));
         }},
        {"--bench-preview", "--bench-preview FILE...",
         [&args](const QString&) { return BenchPreview(args.mid(args.indexOf(QStringLiteral("--bench-preview")) + 1)); }},
        {"--bench-preview-flood", "--bench-preview-flood FILE... LAST",
         [&args](const QString&) {
             // The value argument is ignored because the file list, including the last file, is
             // taken whole from after the option.
             return BenchPreviewFlood(args.mid(args.indexOf(QStringLiteral("--bench-preview-flood")) + 1));
         }},
        {"--grab-create", "--grab-create DIR FILE...",
         [&args](const QString& dir) {
             // Files start two past the option, after DIR.
             const QStringList files = args.mid(args.indexOf(QStringLiteral("--grab-create")) + 2);
             if (files.isEmpty()) {
                 std::fprintf(stderr, "usage: halvora-gallery --grab-create DIR FILE...\n");
                 return 2;
             }
             return GrabCreatePage(dir, files);
         }},
        {"--show-sample", "--show-sample SECONDS", ShowToneMapSample},
        {"--grab-align", "--grab-align DIR --ev E1,E2,... FILE1 FILE2 ...",
         [&args](const QString& dir) {
             const qsizetype at = args.indexOf(QStringLiteral("--grab-align"));
             // Needs DIR, "--ev" and the EV list all present; without "--ev" right after DIR, both
             // the EV list and the file list are passed empty.
             const bool withEvs = at + 3 < args.size() && args[at + 2] == QStringLiteral("--ev");
             return GrabAlignPages(dir, withEvs ? args[at + 3] : QString(),
                                   withEvs ? args.mid(at + 4) : QStringList());
         }},
        {"--grab", "[--grab DIR]", GrabAll},
    };
    // These two take no value and are checked before the table, so either wins over any table
    // option.
    if (args.contains(QStringLiteral("--bench-reentry")))
        return BenchReentry();
    if (args.contains(QStringLiteral("--bench-long-work")))
        return BenchLongWork();
    // The table is scanned in its own order, so the earliest entry present anywhere in args runs:
    // "--grab out --bench-quick f.hdr" runs --bench-quick with out as its folder.
    for (const auto& option : options) {
        const qsizetype at = args.indexOf(QString::fromLatin1(option.option));
        if (at < 0)
            continue;
        // An option given as the last argument has no value, so usage is printed and the program
        // exits 2.
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "usage: halvora-gallery %s\n", option.usage);
            return 2;
        }
        return option.run(args[at + 1]);
    }
    // With no option, the gallery is shown modally and the exit code is 0 however it closes.
    CGalleryDialog dialog;
    dialog.DoModal();
    return 0;
}
