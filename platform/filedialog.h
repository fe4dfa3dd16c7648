// The standard open-file dialog, with a seam through which tests answer it.
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

struct FileDialogRequest {
    QString title;
    QString filter;    // Qt filter text: "NMEA Files (*.nmea);;All Files (*)"
    QString directory; // where it opens
    // Added to a name typed without an extension ("nmea"), so that the filter that must find the
    // file again does not hide it. Empty: the name is kept as typed.
    QString defaultSuffix = {};
    // The largest the dialog may be, the owner's screen area on a small screen. Empty: no limit.
    QSize maxSize = {};
};

// The chosen file, or nothing when the user cancels.
std::optional<QString> GetOpenFileName(QWidget* owner, const FileDialogRequest& request);
std::optional<QString> GetSaveFileName(QWidget* owner, const FileDialogRequest& request);

// path with ".suffix" added when its file name has no extension ("trip" and "trip." become
// "trip.nmea"; "trip.log" stays). An empty suffix leaves the path alone.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

// Tests: dialogs go to the handler; save is told apart by the flag.
using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest&, bool save)>;
void SetFileDialogHandler(FileDialogHandler handler);

} // namespace platform
