// "File Open": the program's own file selector for a pen. A tree of the machine's folders above
// the list of the chosen folder's files, a separator between them that the pen (or the mouse)
// drags, and a command bar with OK, Cancel and three layouts: both panes, the tree alone, the list
// alone.
//
//     CFileSelectorDlg dlg;
//     dlg.Filter = "*.nmea";
//     if (std::optional<QString> path = dlg.Run()) ...   // FolderPath + FileName
//
// The tree reads a folder when it is first opened (platform/foldertree.h) and starts at the data
// folder, selected and open. OK is there only while a file of the shown folder is chosen; a
// double click on a file or Enter is OK too, Escape is Cancel. Callers go through
// platform::ChooseWithFileSelector (platform/fileselector.h), which tests answer without a dialog.
#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "platform/headerdialog.h"

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class CFolderTree;
}

class CFileSelectorDlg : public CHeaderDialog {
    Q_OBJECT
public:
    // Controls and commands, numbered as on the handheld.
    static constexpr int IDC_FOLDER_TREE = 2000;
    static constexpr int IDC_FILE_LIST = 2001;
    static constexpr int ID_SELECTOR_OK = 32979;
    static constexpr int ID_SELECTOR_CANCEL = 32980;
    static constexpr int ID_LAYOUT_BOTH = 32974;
    static constexpr int ID_LAYOUT_TREE = 32976;
    static constexpr int ID_LAYOUT_LIST = 59410;

    enum Layout { BothPanes = 0, TreeAlone = 1, ListAlone = 2 };

    explicit CFileSelectorDlg(QWidget* parent = nullptr);
    ~CFileSelectorDlg() override;

    // Set before running: one wildcard pattern for the file list.
    QString Filter = QStringLiteral("*");
    // The chosen folder, always with a leading and a trailing '/', and the chosen file's name.
    QString FolderPath = QStringLiteral("/");
    QString FileName;
    // Where the tree opens (empty: the data folder).
    QString StartFolder;

    // Modal. FolderPath + FileName after OK, nothing after Cancel.
    std::optional<QString> Run();
    // Opens the selector: fills the tree down to the start folder and the list (exec does it;
    // a test that drives the dialog without running it calls it once).
    void InitDialog();
    int exec() override;

    // What a test drives and reads.
    QTreeWidget* Tree() const { return m_pTreeCtrl; }
    QTreeWidget* List() const { return m_pList; }
    QAction* Command(int id) const;
    const platform::CFolderTree& Folders() const { return *m_pFolders; }
    Layout CurrentLayout() const { return m_nLayout; }
    bool IsFileChosen() const { return m_bFileChosen; }
    int SeparatorY() const { return m_nSeparatorY; }
    QRect TreeArea() const { return m_rcTree; }
    QRect ListArea() const { return m_rcList; }
    const QString& DatePicture() const { return m_strDatePicture; }
    void SetDatePicture(const QString& picture) { m_strDatePicture = picture.left(63); }
    // The tree item of a folder of Folders(), made (and its parents opened) on the way.
    QTreeWidgetItem* ItemOf(int folder);
    // The folder path of a tree item: names up to the root, each followed by '/', after one '/'.
    static QString FolderPathOf(const QTreeWidgetItem* item);

    // Events, as the controls and tool buttons send them.
    void OnTreeSelChanged(QTreeWidgetItem* item);
    void OnTreeExpanded(QTreeWidgetItem* item);
    void OnListTap();
    void OnListActivated(QTreeWidgetItem* item);
    void OnOK();
    void OnCancel();
    void OnLayoutBoth();
    void OnLayoutTree();
    void OnLayoutList();

protected:
    void OnDrawExtra(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillList();
    void SetButtons();
    void PlaceControls();
    void Populate(QTreeWidgetItem* item);
    QTreeWidgetItem* MakeItem(int folder);
    QTreeWidgetItem* Item(int folder) const;

    std::unique_ptr<platform::CFolderTree> m_pFolders;
    std::vector<QTreeWidgetItem*> m_items; // by folder index
    bool m_bInitialised = false;

    QString m_strDatePicture;
    Layout m_nLayout = BothPanes;
    bool m_bFileChosen = false;
    bool m_bDragging = false;
    int m_nGrabOffset = 0;
    int m_nSeparatorY = 152;
    QRect m_rcTree;
    QRect m_rcList;

    QTreeWidget* m_pTreeCtrl = nullptr;
    QTreeWidget* m_pList = nullptr;
    QToolBar* m_pCommandBar = nullptr;
    QIcon m_rootIcon;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};
