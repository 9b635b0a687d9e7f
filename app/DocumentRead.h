#pragma once
// Opening a document is long work: the HDR file (".hdr", ".krv") is read on a worker beside the
// window while a progress window shows the file's name and a Cancel. Cancel stops the wait at
// once (and asks the read to stop); the picture that was open stays untouched, as it does when
// the file cannot be read. Only a whole read replaces it.

#include <QString>

#include <functional>

class CHdrImage;

enum class DocumentReadOutcome { kRead, kFailed, kOutOfMemory, kCancelled };

// On kRead the pixels (and the exposure and gamma a Radiance header gives) are in `into`;
// otherwise `into` is as it was.
DocumentReadOutcome ReadDocumentBeside(const QString& path, CHdrImage& into);

// Tests: runs on the worker before each read (an empty hook removes it), so that a test can
// hold a read while it presses Cancel.
void SetDocumentReadHookForTests(std::function<void()> hook);
