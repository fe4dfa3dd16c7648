#include "shell/framefilechooser.h"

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

std::optional<QString> CFrameFileChooser::ChooseOpenFile(const QString& filter, const QString& pattern)
{
    if (m_bAdvancedFileSelector) {
        platform::FileSelectorRequest request;
        request.pattern = pattern;
        request.folder = platform::DataDir();
        return Chosen(platform::ChooseWithFileSelector(m_pOwner, request));
    }
    platform::FileDialogRequest request;
    request.title = "Select log file...";
    request.filter = filter;
    request.directory = platform::DataDir();
    return Chosen(platform::GetOpenFileName(m_pOwner, request));
}

std::optional<QString> CFrameFileChooser::ChooseSaveFile(const platform::FileDialogRequest& request)
{
    return Chosen(platform::GetSaveFileName(m_pOwner, request));
}

void CFrameFileChooser::RegisterCommands(CCommandRouter& router)
{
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
