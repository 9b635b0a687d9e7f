/*
 * Runs every reentry case offscreen. QSettings and XDG_DATA_HOME point at a temporary folder that
 * is cleared at the start, and one line per case is printed through the shared print lambda.
 */
#include "GalleryReentry.h"

#include "GalleryReentryHeldInput.h"
#include "GalleryReentryMainWindow.h"
#include "GalleryReentryToolbarPress.h"
#include "ReentryTable.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

int BenchReentry()
{
    QTemporaryDir settings;
    QTemporaryDir pictures;
    if (!settings.isValid() || !pictures.isValid()) {
        std::fprintf(stderr, "halvora-gallery: cannot make a temporary folder\n");
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // The memory slots and the like go there, not into the user's own folder.
    qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());
    QSettings().clear();
    int cases = 0;
    int failures = 0;
    // Each outcome prints as "work action moment ok", or with FAILED and ": detail" when a detail
    // is given. stdout is flushed so that lines appear while later cases run.
    const auto print = [&](const ReentryOutcome& outcome) {
        ++cases;
        failures += outcome.passed ? 0 : 1;
        std::printf("%s %s %s %s%s%s\n", outcome.work.c_str(), outcome.action.c_str(), outcome.moment.c_str(),
                    outcome.passed ? "ok" : "FAILED", outcome.detail.empty() ? "" : ": ", outcome.detail.c_str());
        std::fflush(stdout);
    };
    for (const std::string& work : ReentryWorks())
        RunReentryWork(work, pictures.path(), print);
    RunHeldInputRows(print);
    print(ToolbarPressReleasedAfterResize(pictures.path()));
    print(KeysHeldThroughResize(pictures.path()));
    print(SaveNameTypedDuringResize(pictures.path()));
    std::printf("cases=%d failures=%d\n", cases, failures);
    // The exit code is 0 only when no case failed.
    return failures == 0 ? 0 : 1;
}
