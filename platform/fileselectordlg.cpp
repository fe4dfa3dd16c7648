/*
 * Lets the user pick a file from a folder tree and a list of the selected folder's files.
 * InitDialog builds the tree and selects the start folder; the tree's signal then sets FolderPath
 * and fills the list. Selecting a row sets FileName and m_bFileChosen, which enables OK, and Run
 * joins folder and name. Tree items are made as folders are opened, linked to CFolderTree by an
 * index kept in the item and by m_items the other way. Layout changes, resizing and separator
 * drags all go through PlaceControls.
 */
#include "platform/fileselectordlg.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QSysInfo>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/dateformatter.h"
#include "platform/folderlisting.h"
#include "platform/foldertree.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

namespace {

// Item data of a tree item: the root or a folder; folder paths stop at the root.
constexpr int kKindRole = Qt::UserRole;
// The folder's index in m_pFolders, which leads from an item to its folder; m_items leads from the
// index back to the item.
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kRootKind = 0;
constexpr int kFolderKind = 1;

constexpr int kSeparatorHeight = 7; // the two lines and the gap between them

// Tool button pictures, drawn rather than loaded so that they are sharp at any scale.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    for (int dpr : {1, 2, 3}) {
        QPixmap pixmap(16 * dpr, 16 * dpr);
        // Set before the painter opens, so that draw works in 16 x 16 units at each scale: at
        // ratio 2 the point (8, 8) lands on pixel (16, 16) of 32.
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        // Painting has to be finished before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CheckIcon()
{
    return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0, 160, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
    });
}

QIcon CrossIcon()
{
    return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(210, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

QIcon PanesIcon()
{
    return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        // A one-pixel pen centred on a half coordinate covers whole pixels at scale 1 (1.5 covers
        // 1 to 2), so antialiasing does not blur the edge.
        p.drawRect(QRectF(1.5, 1.5, 13, 5));
        p.drawRect(QRectF(1.5, 9.5, 13, 5));
    });
}

QIcon FolderPicture()
{
    return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(120, 90, 0), 1));
        p.setBrush(QColor(240, 200, 60));
        QPainterPath path;
        path.moveTo(1.5, 3.5);
        path.lineTo(6.5, 3.5);
        path.lineTo(8, 5.5);
        path.lineTo(14.5, 5.5);
        path.lineTo(14.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        p.drawPath(path);
    });
}

QIcon ListIcon()
{
    return DrawnIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int row = 0; row < 4; ++row) {
            // The rows start at y 2, 5.5, 9 and 12.5; the last ends at 14.5, inside the 16-unit
            // square.
            p.drawRect(QRectF(1, 2 + row * 3.5, 2, 2));
            p.drawRect(QRectF(4.5, 2 + row * 3.5, 10.5, 2));
        }
    });
}

// The root and a folder, with the picture of the selected item as its selected mode.
QIcon TwoState(QStyle* style, QStyle::StandardPixmap normal, QStyle::StandardPixmap selected)
{
    QIcon icon;
    const QIcon a = style->standardIcon(normal);
    const QIcon b = style->standardIcon(selected);
    // Item views ask for the Selected mode on a selected row. Without a pixmap for it, Qt would
    // derive one from the normal picture.
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) {
        icon.addPixmap(a.pixmap(size), QIcon::Normal);
        icon.addPixmap(b.pixmap(size), QIcon::Selected);
    }
    return icon;
}

QString RootLabel()
{
    // The machine's name stands where the handheld showed its device name.
    const QString host = QSysInfo::machineHostName();
    // For display only: FolderPathOf stops at the root item, so this label never becomes part of a
    // path.
    return host.isEmpty() ? QStringLiteral("My Device") : host;
}

} // namespace

// Builds the controls, commands and icons but reads no folder; the tree stays empty until
// InitDialog. SetButtons comes last because it looks up the commands added here.
CFileSelectorDlg::CFileSelectorDlg(QWidget* parent) : CHeaderDialog(QStringLiteral("File Open"), parent)
{
    setWindowTitle(QStringLiteral("File Open"));
    // Moves arrive without a button held, so that mouseMoveEvent can change the cursor over the
    // separator.
    setMouseTracking(true);
    m_strDatePicture = CDateFormatter::PictureFromQtFormat(QLocale().dateFormat(QLocale::ShortFormat));

    m_pTreeCtrl = new QTreeWidget(this);
    m_pTreeCtrl->setObjectName(QStringLiteral("folderTree"));
    m_pTreeCtrl->setHeaderHidden(true);
    m_pTreeCtrl->setColumnCount(1);
    m_pTreeCtrl->setIconSize(QSize(16, 16));
    m_pTreeCtrl->setUniformRowHeights(true);
    m_pTreeCtrl->setIndentation(12);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("fileList"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setIconSize(QSize(16, 16));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setColumnCount(3);
    m_pList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date")});
    m_pList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The name takes what Size and Date leave: 80 pixels in the 240-pixel dialog, more when wider.
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setMinimumSectionSize(20);
    m_pList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pList->setColumnWidth(0, 80);
    m_pList->setColumnWidth(1, 60);
    m_pList->setColumnWidth(2, 60);

    m_pCommandBar = new QToolBar(this);
    m_pCommandBar->setObjectName(QStringLiteral("commandBar"));
    m_pCommandBar->setIconSize(QSize(16, 16));
    const auto add = [this](int id, const QString& text, const QIcon& icon, void (CFileSelectorDlg::*slot)(),
                            bool checkable) {
        QAction* action = m_pCommandBar->addAction(icon, text);
        // Command finds the action by this number, and SetButtons uses the result without a null
        // check, so the layout and OK ids must stay in the bar.
        action->setData(id);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, slot);
    };
    add(ID_SELECTOR_OK, QStringLiteral("OK"), CheckIcon(), &CFileSelectorDlg::OnOK, false);
    add(ID_SELECTOR_CANCEL, QStringLiteral("Cancel"), CrossIcon(), &CFileSelectorDlg::OnCancel, false);
    m_pCommandBar->addSeparator();
    add(ID_LAYOUT_BOTH, QStringLiteral("Tree and Files"), PanesIcon(), &CFileSelectorDlg::OnLayoutBoth, true);
    add(ID_LAYOUT_TREE, QStringLiteral("Folders"), FolderPicture(), &CFileSelectorDlg::OnLayoutTree, true);
    add(ID_LAYOUT_LIST, QStringLiteral("Files"), ListIcon(), &CFileSelectorDlg::OnLayoutList, true);

    m_rootIcon = TwoState(style(), QStyle::SP_ComputerIcon, QStyle::SP_ComputerIcon);
    m_folderIcon = TwoState(style(), QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon);
    m_fileIcon = QFileIconProvider().icon(QAbstractFileIconProvider::File);

    connect(m_pTreeCtrl, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnTreeSelChanged(current); });
    connect(m_pTreeCtrl, &QTreeWidget::itemExpanded, this, &CFileSelectorDlg::OnTreeExpanded);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CFileSelectorDlg::OnListTap);
    connect(m_pList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { OnListActivated(item); });

    // 160 x 166 dialog units in Tahoma 8, and the command bar below.
    resize(240, 270 + m_pCommandBar->sizeHint().height());
    SetButtons();
}

CFileSelectorDlg::~CFileSelectorDlg() = default;

QAction* CFileSelectorDlg::Command(int id) const
{
    // The separator is an action too, but its empty data reads as 0, which is none of the ids.
    for (QAction* action : m_pCommandBar->actions())
        if (action->data().toInt() == id) return action;
    return nullptr;
}

int CFileSelectorDlg::exec()
{
    // Has to come before the event loop: the tree and the list have no content until then.
    InitDialog();
    return QDialog::exec();
}

std::optional<QString> CFileSelectorDlg::Run()
{
    if (exec() != QDialog::Accepted || !m_bFileChosen) return std::nullopt;
    // FolderPath ends in '/', so joining is enough: "/data/logs/" and "trip.nmea" give
    // "/data/logs/trip.nmea".
    return FolderPath + FileName;
}

void CFileSelectorDlg::InitDialog()
{
    // The tree is built once. A later run finds it as it was left, and a StartFolder set after the
    // first call has no effect.
    if (m_bInitialised) return;
    m_bInitialised = true;
    CWaitCursor wait;

    // Folders() and ItemOf dereference this pointer, so neither may be called before InitDialog.
    m_pFolders = std::make_unique<platform::CFolderTree>(RootLabel());
    // The data folder rather than "/": that is where the user's logs, tracks and maps are.
    const QString start = StartFolder.isEmpty() ? platform::DataDir() : StartFolder;
    const int folder = m_pFolders->Reveal(QFileInfo(start).absoluteFilePath());
    // The root item must be registered before ItemOf is called, as its climb through the parents
    // ends there.
    m_pTreeCtrl->addTopLevelItem(MakeItem(platform::CFolderTree::kRoot));
    // Expanding sends itemExpanded, through which OnTreeExpanded makes the items of the top
    // folders.
    Item(platform::CFolderTree::kRoot)->setExpanded(true);
    QTreeWidgetItem* item = ItemOf(folder);
    // Selecting it fills the list.
    m_pTreeCtrl->setCurrentItem(item);
    item->setExpanded(true);
    m_pTreeCtrl->scrollToItem(item);
    // A hidden widget gets its resize event only when shown, so this gives the panes their
    // geometry before that.
    PlaceControls();
    SetButtons();
}

// Makes and registers the item of one folder without reading its subfolders. The caller must put
// it into the tree, which then owns it; m_items only points to it.
QTreeWidgetItem* CFileSelectorDlg::MakeItem(int folder)
{
    const platform::CFolderTree::Folder& f = m_pFolders->At(folder);
    const bool root = folder == platform::CFolderTree::kRoot;
    auto* item = new QTreeWidgetItem({f.name});
    item->setIcon(0, root ? m_rootIcon : m_folderIcon);
    item->setData(0, kKindRole, root ? kRootKind : kFolderKind);
    item->setData(0, kFolderRole, folder);
    // The arrow only where there is something to open; the folder is read when it is opened.
    item->setChildIndicatorPolicy(f.hasSubfolders ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicator);
    if (f.link) item->setToolTip(0, f.canonical);
    // Indexes may come in any order: folder 7 with three entries grows the vector to eight, with
    // null in the gaps. A lower index leaves the size alone.
    m_items.resize(std::max(m_items.size(), static_cast<std::size_t>(folder) + 1), nullptr);
    m_items[static_cast<std::size_t>(folder)] = item;
    return item;
}

QTreeWidgetItem* CFileSelectorDlg::Item(int folder) const
{
    // Null means that no item has been made yet. A negative index turns into a huge unsigned one
    // and gives null too.
    return static_cast<std::size_t>(folder) < m_items.size() ? m_items[static_cast<std::size_t>(folder)] : nullptr;
}

// Makes the missing child items of a folder. It may run again on the same item: subfolders that
// have their item are left alone, so expansion state and selection survive.
void CFileSelectorDlg::Populate(QTreeWidgetItem* item)
{
    const int folder = item->data(0, kFolderRole).toInt();
    m_pFolders->Open(folder);
    // Taken after Open and held while items are made. MakeItem only reads m_pFolders; if it added
    // folders, this reference could dangle.
    const std::vector<int>& subfolders = m_pFolders->At(folder).subfolders;
    if (item->childCount() == 0) {
        // In one go: a folder may hold a hundred thousand folders.
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<qsizetype>(subfolders.size()));
        for (int sub : subfolders) children << (Item(sub) ? Item(sub) : MakeItem(sub));
        item->addChildren(children);
    } else {
        // Folders added since (a hidden one on the way to the start folder) go to their place.
        for (std::size_t i = 0; i < subfolders.size(); ++i)
            if (!Item(subfolders[i])) item->insertChild(static_cast<int>(i), MakeItem(subfolders[i]));
    }
    // The folder has been read, so the arrow now follows the real children and goes away when
    // there are none.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Climbs to the nearest ancestor that has an item, then makes each level on the way back. For
// /a/b/c with only the root made, the items of a, b and c come into being in that order.
QTreeWidgetItem* CFileSelectorDlg::ItemOf(int folder)
{
    if (QTreeWidgetItem* item = Item(folder)) return item;
    QTreeWidgetItem* parentItem = ItemOf(m_pFolders->At(folder).parent);
    // Called directly because a parent that is already expanded sends no signal. If the next line
    // does send one, the second pass finds nothing to add.
    Populate(parentItem);
    parentItem->setExpanded(true);
    return Item(folder);
}

QString CFileSelectorDlg::FolderPathOf(const QTreeWidgetItem* item)
{
    QString path;
    // Walks up from the item, so names go in front: "logs/" becomes "data/logs/", and the result
    // is "/data/logs/". The root, or a null item, gives "/". Item texts must therefore remain the
    // exact folder names.
    for (; item && item->data(0, kKindRole).toInt() == kFolderKind; item = item->parent())
        path.prepend(item->text(0) + QLatin1Char('/'));
    return QLatin1Char('/') + path;
}

void CFileSelectorDlg::OnTreeExpanded(QTreeWidgetItem* item)
{
    CWaitCursor wait;
    Populate(item);
}

void CFileSelectorDlg::OnTreeSelChanged(QTreeWidgetItem* item)
{
    // The tree reports null when no item is current; the last folder and file then stay as they
    // were.
    if (!item) return;
    FolderPath = FolderPathOf(item);
    // The list no longer shows the folder the choice was made in, even where it is not refilled.
    m_bFileChosen = false;
    FileName.clear();
    // A hidden list is not read. OnLayoutBoth and OnLayoutList fill it when it comes back, and OK
    // is disabled here meanwhile.
    if (m_nLayout != TreeAlone)
        FillList();
    else
        SetButtons();
}

// Lists the files of FolderPath that match Filter, so FolderPath must be set first. Every call
// ends with no file chosen.
void CFileSelectorDlg::FillList()
{
    CWaitCursor wait;
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    CDateFormatter formatter;
    QList<QTreeWidgetItem*> rows;
    for (const platform::FileRow& file : platform::ListFiles(FolderPath, Filter)) {
        formatter.Set(file.modified);
        // The first column must hold the bare file name, because OnListTap copies its text into
        // FileName.
        auto* row = new QTreeWidgetItem(
            {file.name, platform::FileSizeText(file.size), formatter.Format(m_strDatePicture)});
        row->setIcon(0, m_fileIcon);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
    }
    m_pList->addTopLevelItems(rows);
    m_pList->clearSelection();
    m_pList->setUpdatesEnabled(true);
    // The rows are new, so an earlier choice goes even when the folder is the same, as on the
    // return from the tree alone.
    m_bFileChosen = false;
    FileName.clear();
    SetButtons();
}

void CFileSelectorDlg::OnListTap()
{
    // The choice is read from the selection itself, so that losing the selected row clears the
    // file and disables OK.
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty()) {
        m_bFileChosen = false;
        FileName.clear();
    } else {
        FileName = selected.front()->text(0);
        m_bFileChosen = true;
    }
    SetButtons();
}

void CFileSelectorDlg::OnListActivated(QTreeWidgetItem* item)
{
    if (!item) return;
    m_pList->setCurrentItem(item);
    item->setSelected(true);
    // Called directly as well, since a row that was already selected sends no selection signal.
    // OnOK needs the choice to be set.
    OnListTap();
    OnOK();
}

void CFileSelectorDlg::SetButtons()
{
    // A click toggles a checkable action before its slot runs, so clicking the current layout
    // would uncheck it. Setting all three from m_nLayout restores the mark.
    Command(ID_LAYOUT_BOTH)->setChecked(m_nLayout == BothPanes);
    Command(ID_LAYOUT_TREE)->setChecked(m_nLayout == TreeAlone);
    Command(ID_LAYOUT_LIST)->setChecked(m_nLayout == ListAlone);
    Command(ID_SELECTOR_OK)->setEnabled(m_bFileChosen);
}

void CFileSelectorDlg::OnOK()
{
    // Reached by a double click or Enter as well as the button: only with a file.
    if (m_bFileChosen) accept();
}

void CFileSelectorDlg::OnCancel() { reject(); }

void CFileSelectorDlg::OnLayoutBoth()
{
    // Read before m_nLayout changes. Only the tree alone leaves the list behind the selected
    // folder; coming from the list alone, the rows and the chosen file are kept.
    const bool refill = m_nLayout == TreeAlone;
    m_nLayout = BothPanes;
    PlaceControls();
    if (refill) FillList();
    SetButtons();
    update();
}

void CFileSelectorDlg::OnLayoutTree()
{
    // The chosen file survives this, and OK stays enabled until another folder is selected.
    m_nLayout = TreeAlone;
    PlaceControls();
    SetButtons();
    update();
}

void CFileSelectorDlg::OnLayoutList()
{
    const bool refill = m_nLayout == TreeAlone;
    m_nLayout = ListAlone;
    PlaceControls();
    if (refill) FillList();
    SetButtons();
    update();
}

// Works out both panes from the dialog's size and the separator. The clamp's upper end is raised
// to the lower one for a very low dialog, since std::clamp needs them in order. The clamped
// position is stored, so a separator pushed up by shrinking stays there when the dialog grows
// again.
void CFileSelectorDlg::PlaceControls()
{
    const int barHeight = m_pCommandBar->sizeHint().height();
    const int bottom = height() - barHeight;
    m_pCommandBar->setGeometry(0, bottom, width(), barHeight);
    // Neither pane turns inside out: the separator stays between the band and the list's bottom.
    m_nSeparatorY = std::clamp(m_nSeparatorY, kBandHeight + 1,
                               std::max(kBandHeight + 1, bottom - kSeparatorHeight));
    // Both corners belong to the rectangle. At the constructor's height bottom is 270: with the
    // separator at 152 the tree ends at y 151, the gap takes 152 to 158 and the list runs from 159
    // to 269.
    m_rcTree = QRect(QPoint(0, kBandHeight + 1), QPoint(width() - 1, m_nSeparatorY - 1));
    m_rcList = QRect(QPoint(0, m_nSeparatorY + kSeparatorHeight), QPoint(width() - 1, bottom - 1));
    // A single pane takes the separator's strip as well.
    const QRect whole(m_rcTree.topLeft(), m_rcList.bottomRight());
    switch (m_nLayout) {
    case BothPanes:
        m_pTreeCtrl->setGeometry(m_rcTree);
        m_pList->setGeometry(m_rcList);
        m_pTreeCtrl->show();
        m_pList->show();
        break;
    case TreeAlone:
        m_pTreeCtrl->setGeometry(whole);
        m_pTreeCtrl->show();
        m_pList->hide();
        break;
    case ListAlone:
        m_pList->setGeometry(whole);
        m_pList->show();
        m_pTreeCtrl->hide();
        break;
    }
}

void CFileSelectorDlg::OnDrawExtra(QPainter& painter)
{
    if (m_nLayout != BothPanes) return;
    painter.fillRect(QRect(0, m_nSeparatorY, width(), 1), Qt::black);
    // The last row of the gap: for a separator at 152 the lines are at 152 and 158, clear of both
    // panes.
    painter.fillRect(QRect(0, m_nSeparatorY + kSeparatorHeight - 1, width(), 1), Qt::black);
}

void CFileSelectorDlg::resizeEvent(QResizeEvent* event)
{
    CHeaderDialog::resizeEvent(event);
    PlaceControls();
}

void CFileSelectorDlg::mousePressEvent(QMouseEvent* event)
{
    const int y = event->position().toPoint().y();
    // Only the separator itself is grabbed, so a tap on the title moves nothing.
    if (m_nLayout == BothPanes && event->button() == Qt::LeftButton && y >= m_nSeparatorY &&
        y < m_nSeparatorY + kSeparatorHeight) {
        m_bDragging = true;
        // The press holds the mouse for the dialog until the release: that is the capture.
        m_nGrabOffset = y - m_nSeparatorY;
        return;
    }
    CHeaderDialog::mousePressEvent(event);
}

void CFileSelectorDlg::mouseMoveEvent(QMouseEvent* event)
{
    const int y = event->position().toPoint().y();
    if (m_bDragging) {
        // May lie outside the allowed range; PlaceControls clamps it. It is computed from the
        // pointer each time, so no error builds up during a drag.
        m_nSeparatorY = y - m_nGrabOffset;
        PlaceControls();
        update();
        return;
    }
    const bool over = m_nLayout == BothPanes && y >= m_nSeparatorY && y < m_nSeparatorY + kSeparatorHeight;
    if (over)
        setCursor(Qt::SplitVCursor);
    else
        unsetCursor();
    CHeaderDialog::mouseMoveEvent(event);
}

void CFileSelectorDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        m_bDragging = false;
        update();
        return;
    }
    CHeaderDialog::mouseReleaseEvent(event);
}

void CFileSelectorDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is used up here even when no file is chosen, so the dialog then stays open and
        // QDialog's default button handling does not see it.
        OnOK();
        return;
    }
    // Escape is Cancel.
    CHeaderDialog::keyPressEvent(event);
}
