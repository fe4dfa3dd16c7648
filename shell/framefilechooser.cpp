/*
 * Asks the user for a file to open or write and returns its path, or no value when there is none.
 * A flag that the two selector commands set and the settings keep picks between two open dialogs;
 * saving ignores it. The platform requests are filled in here with the data folder, and each
 * answer passes through Chosen, so callers need only test whether a value came back.
 */
#include "shell/framefilechooser.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/fileselector.h"
#include "platform/paths.h"
#include "platform/registrykey.h"
#include "shell/commandrouter.h"
#include "shell/commands.h"

namespace {

// An empty answer is no answer: nothing to open or write.
std::optional<QString> Chosen(std::optional<QString> path)
{
    if (path && path->isEmpty()) return std::nullopt;
    return path;
}

} // namespace

// Each dialog takes its own part of the arguments: the advanced selector gets only pattern, the
// standard one gets filter and title.
std::optional<QString> CFrameFileChooser::ChooseOpenFile(const QString& filter, const QString& pattern,
                                                         const QString& title)
{
    if (m_bAdvancedFileSelector) {
        platform::FileSelectorRequest request;
        request.pattern = pattern;
        request.folder = platform::DataDir();
        return Chosen(platform::ChooseWithFileSelector(m_pOwner, request));
    }
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.directory = platform::DataDir();
    request.maxSize = ScreenArea();
    return Chosen(platform::GetOpenFileName(m_pOwner, request));
}

std::optional<QString> CFrameFileChooser::ChooseSaveFile(const platform::FileDialogRequest& request)
{
    platform::FileDialogRequest limited = request;
    // A folder the caller set wins; the data folder is only the fallback.
    if (limited.directory.isEmpty()) limited.directory = platform::DataDir();
    limited.maxSize = ScreenArea();
    return Chosen(platform::GetSaveFileName(m_pOwner, limited));
}

QSize CFrameFileChooser::ScreenArea() const
{
    // A desktop-sized dialog on a 240 x 320 screen would hide its own buttons.
    const QScreen* screen = m_pOwner ? m_pOwner->window()->screen() : QGuiApplication::primaryScreen();
    // Without a screen the result is the default QSize, which is invalid.
    return screen ? screen->availableGeometry().size() : QSize();
}

void CFrameFileChooser::RegisterCommands(CCommandRouter& router)
{
    // The two entries are opposite views of one flag, so exactly one of them is checked.
    router.Add(cmd::SelectorStandard,
               {[this] { m_bAdvancedFileSelector = false; }, {}, [this] { return !m_bAdvancedFileSelector; }});
    router.Add(cmd::SelectorAdvanced,
               {[this] { m_bAdvancedFileSelector = true; }, {}, [this] { return m_bAdvancedFileSelector; }});
}

void CFrameFileChooser::ReadSettings(CRegistryKey& key)
{
    key.ReadFlag("AdvancedFileSelector", m_bAdvancedFileSelector);
}

void CFrameFileChooser::WriteSettings(CRegistryKey& key) const
{
    key.WriteFlag("AdvancedFileSelector", m_bAdvancedFileSelector);
}
