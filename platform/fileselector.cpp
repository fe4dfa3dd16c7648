/*
 * Answers a file request through the installed handler if there is one, and otherwise runs the
 * selector dialog modally.
 */
#include "platform/fileselector.h"

#include <QApplication>

#include <utility>

#include "platform/fileselectordlg.h"

namespace platform {

namespace {

FileSelectorHandler g_handler;

} // namespace

std::optional<QString> ChooseWithFileSelector(QWidget* owner, const FileSelectorRequest& request)
{
    if (g_handler) return g_handler(request);
    // Widgets need a QApplication; under a plain QCoreApplication the answer is the same as
    // Cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    CFileSelectorDlg dlg(owner);
    dlg.Filter = request.pattern;
    dlg.StartFolder = request.folder;
    return dlg.Run();
}

void SetFileSelectorHandler(FileSelectorHandler handler) { g_handler = std::move(handler); }

} // namespace platform
