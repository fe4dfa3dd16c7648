/*
 * Edits a private copy of the map list through two text fields and a row list, and gives the copy
 * back only when the dialog is accepted. Row i of the tree stands for m_maps[i], so both are
 * filled in one order and shrink together. Marking a row loads the fields and records the choice
 * in m_nSelected; Update writes the fields into the marked entry. Text typed or browsed without a
 * later Update never reaches the result.
 */
#include "maps/selectmapdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/dialogparts.h"
#include "platform/filechooser.h"
#include "platform/shorttext.h"

namespace {

// The standard dialog's filter for map images, as "Add New Map..." offers them.
const QString kImageFilter = QStringLiteral("Raster Maps (*.bmp *.gif *.png *.jpg *.jpeg);;All Files (*)");

QString CalibratedText(const CMapInfo& map) { return map.IsCalibrated() ? "Yes" : "No"; }

} // namespace

CSelectMapDlg::CSelectMapDlg(const CMapList& maps, platform::IFileChooser& chooser, QWidget* parent)
    : QDialog(parent), m_maps(maps), m_chooser(chooser)
{
    setObjectName("selectMapDialog");
    setWindowTitle("Select Map...");

    m_pName = new QLineEdit(this);
    m_pName->setObjectName("name");
    m_pMapfile = new QLineEdit(this);
    m_pMapfile->setObjectName("mapfile");
    m_pBrowse = platform::SmallButton("...", this);
    m_pBrowse->setObjectName("browse");
    // A push button in a QDialog is auto-default unless told otherwise: with the focus here, Enter
    // would open the chooser instead of pressing OK.
    m_pBrowse->setAutoDefault(false);
    m_pBrowse->setMaximumWidth(m_pBrowse->minimumWidth());

    auto* nameLabel = new QLabel("Name:", this);
    auto* fileLabel = new QLabel("Mapfile:", this);
    nameLabel->setBuddy(m_pName);
    fileLabel->setBuddy(m_pMapfile);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_pName, 0, 1, 1, 2);
    grid->addWidget(fileLabel, 1, 0);
    grid->addWidget(m_pMapfile, 1, 1);
    grid->addWidget(m_pBrowse, 1, 2);
    grid->setColumnStretch(1, 1);

    m_pUpdate = platform::SmallButton("Update", this);
    m_pUpdate->setObjectName("update");
    m_pUpdate->setAutoDefault(false);
    m_pRemove = platform::SmallButton("Remove", this);
    m_pRemove->setObjectName("remove");
    m_pRemove->setAutoDefault(false);
    auto* cancel = platform::SmallButton("Cancel", this);
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    auto* ok = platform::SmallButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pUpdate);
    buttons->addWidget(m_pRemove);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName("mapList");
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({"Name of Map", "Calibrated"});
    platform::MakeRowList(*m_pList);
    m_pList->setColumnWidth(0, 155);
    m_pList->setColumnWidth(1, 75);
    QList<QTreeWidgetItem*> rows;
    for (const CMapInfo& map : m_maps)
        rows.append(new QTreeWidgetItem(QStringList{platform::ShownLine(map.m_strName), CalibratedText(map)}));
    // The items were made without a parent; from here on the tree owns and deletes them.
    m_pList->addTopLevelItems(rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_pList, 1);

    // No row is marked yet, so the buttons that act on one start disabled. The signals are
    // connected only after the list is filled.
    EnableRowButtons(false);
    connect(m_pBrowse, &QPushButton::clicked, this, &CSelectMapDlg::OnBrowse);
    connect(m_pUpdate, &QPushButton::clicked, this, &CSelectMapDlg::OnUpdate);
    connect(m_pRemove, &QPushButton::clicked, this, &CSelectMapDlg::OnRemove);
    connect(cancel, &QPushButton::clicked, this, &CSelectMapDlg::reject);
    connect(ok, &QPushButton::clicked, this, &CSelectMapDlg::accept);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CSelectMapDlg::OnSelectionChanged);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CSelectMapDlg::OnDoubleTap);

    // The whole width of the 240-pixel screen.
    resize(236, 260);
}

std::optional<CSelectMapDlg::Result> CSelectMapDlg::Run()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    Result result;
    result.maps = m_maps;
    // The index must fit the maps returned beside it: with three maps, 2 passes and 3 becomes -1.
    result.selected = m_nSelected >= 0 && m_nSelected < static_cast<int>(m_maps.size()) ? m_nSelected : -1;
    return result;
}

// Asks for the selection, not the current item, as a tree can have a current item with nothing
// selected. The handlers take -1 as "do nothing".
int CSelectMapDlg::MarkedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty()) return -1;
    const int row = m_pList->indexOfTopLevelItem(selected.first());
    // OnRemove shortens m_maps before the tree, so for a moment the last row has no entry: with
    // three rows and two maps, row 2 gives -1.
    return row >= 0 && row < static_cast<int>(m_maps.size()) ? row : -1;
}

void CSelectMapDlg::EnableRowButtons(bool on)
{
    m_pUpdate->setEnabled(on);
    m_pRemove->setEnabled(on);
    m_pBrowse->setEnabled(on);
}

void CSelectMapDlg::OnSelectionChanged()
{
    const int row = MarkedRow();
    // A row deselected leaves the last choice standing; the buttons wait for the next row.
    EnableRowButtons(row >= 0);
    if (row < 0) return;
    const CMapInfo& map = m_maps[static_cast<std::size_t>(row)];
    // Replaces what was typed for the previous row. The stored name goes in, not the ShownLine
    // form of the list, because Update writes this text back.
    m_pName->setText(map.m_strName);
    m_pMapfile->setText(map.m_strPath);
    // setText leaves the cursor at the end, which would show only the tail of a long path.
    m_pMapfile->setCursorPosition(0);
    m_nSelected = row;
}

// Goes through MarkedRow for its range check instead of using the item; accept then ends the exec
// in Run, just as OK does.
void CSelectMapDlg::OnDoubleTap(QTreeWidgetItem*)
{
    const int row = MarkedRow();
    if (row < 0) return;
    m_nSelected = row;
    accept();
}

void CSelectMapDlg::OnBrowse()
{
    const std::optional<QString> path = m_chooser.ChooseOpenFile(kImageFilter, QStringLiteral("*"),
                                                                 QStringLiteral("Select map image..."));
    // Changes only the field; the entry gets the path with Update. Without a chosen file the old
    // text stays.
    if (path) m_pMapfile->setText(*path);
}

void CSelectMapDlg::OnUpdate()
{
    const int row = MarkedRow();
    if (row < 0) return;
    // Only the name and the file: the size and the calibration stay, and the image is not opened
    // until the map is shown.
    CMapInfo& map = m_maps[static_cast<std::size_t>(row)];
    map.m_strName = m_pName->text();
    map.m_strPath = m_pMapfile->text();
    // Keeps the row in step with the entry; the "Calibrated" column needs no refresh.
    m_pList->topLevelItem(row)->setText(0, platform::ShownLine(map.m_strName));
}

void CSelectMapDlg::OnRemove()
{
    const int row = MarkedRow();
    if (row < 0) return;
    m_maps.erase(m_maps.begin() + row);
    // Clear the selection first, so that no neighbour row becomes the choice on its way out.
    m_pList->clearSelection();
    // takeTopLevelItem hands the item back to the caller, hence the delete. Taking a row can move
    // the selection to a neighbour, so it is cleared once more.
    delete m_pList->takeTopLevelItem(row);
    m_pList->clearSelection();
    // Reset last, as OnSelectionChanged may have stored a row meanwhile. An old index could also
    // name another map, since the entries behind the removed one moved down by one.
    m_nSelected = -1;
    EnableRowButtons(false);
}
