/*
 * Lets the user edit a map's reference points on a private copy of the list, which the caller
 * receives only if the dialog is accepted. Fields, point list and visible rows work together: a
 * marked row is copied into the fields, the fields are read back into a new point, and that point
 * is added to the list or replaces the marked one. Row n of the widget stands for the nth point,
 * so each change is made to both. The coordinate format is fixed at construction and decides which
 * fields are shown and how their text is read.
 */
#include "maps/referencepointsdlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>
#include <string>

#include "base/numtext.h"
#include "maps/mapinfo.h"
#include "platform/dialogparts.h"
#include "platform/messagebox.h"
#include "platform/shorttext.h"

namespace {

const QString kCaption = QStringLiteral("Reference Points");

// The edit belongs to parent, which deletes it; the object name lets it be found from outside.
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A degree or UTM number as the user typed it: the leading number, as "%lf" reads it.
bool ReadNumber(const QLineEdit* edit, double& value)
{
    return tervion::ScanDouble(edit->text().toStdString(), value);
}

} // namespace

// Builds the widgets, fills the rows from the copied points, and only then puts the proposal into
// the fields, since ShowInFields needs every edit and box to exist.
CReferencePointsDlg::CReferencePointsDlg(const CPositionPairList& points, const CPositionPair& proposal,
                                         CoordFormat format, QWidget* parent)
    : QDialog(parent), m_points(points), m_format(format)
{
    // A format from a damaged setting is read as decimal degrees, as it would be shown elsewhere.
    if (m_format != CF_DDMM_MMMM && m_format != CF_DDMMSS_SS && m_format != CF_UTM) m_format = CF_DD_DDDDDD;
    const bool utm = m_format == CF_UTM;

    setObjectName("referencePointsDialog");
    setWindowTitle(kCaption);

    m_pName = new QLineEdit(this);
    m_pName->setObjectName("name");
    m_pFirstLabel = new QLabel(utm ? "Easting:" : "Latitude:", this);
    m_pFirst = NumberEdit(this, "first");
    m_pSecondLabel = new QLabel(utm ? "Northing:" : "Longitude:", this);
    m_pSecond = NumberEdit(this, "second");
    m_pFirstLabel->setBuddy(m_pFirst);
    m_pSecondLabel->setBuddy(m_pSecond);

    m_pNorthSouth = new QComboBox(this);
    m_pNorthSouth->setObjectName("northSouth");
    m_pNorthSouth->addItems({"North", "South"});
    m_pNorthSouth->setCurrentIndex(-1); // read as north, as an unset choice always was
    m_pEastWest = new QComboBox(this);
    m_pEastWest->setObjectName("eastWest");
    m_pEastWest->addItems({"East", "West"});
    m_pEastWest->setCurrentIndex(-1);

    m_pZoneLabel = new QLabel("Zone:", this);
    m_pZone = new QLineEdit(this);
    m_pZone->setObjectName("zone");
    m_pZone->setMaxLength(3);
    // Three characters: the coordinates keep the width.
    m_pZone->setMaximumWidth(m_pZone->fontMetrics().horizontalAdvance("60WW") + 12);
    m_pZoneLabel->setBuddy(m_pZone);

    // Both sets of widgets are created whatever the format, and one set is hidden. This lets them
    // share grid cells: the zone lies in the same cell as the east/west box, and its label in that
    // of the north/south box.
    m_pNorthSouth->setVisible(!utm);
    m_pEastWest->setVisible(!utm);
    m_pZoneLabel->setVisible(utm);
    m_pZone->setVisible(utm);

    // Pixels are counted from the top-left corner: digits only.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    m_pMapX = NumberEdit(this, "mapX");
    m_pMapY = NumberEdit(this, "mapY");
    // One validator serves both edits. An edit does not own its validator, so the dialog is its
    // parent and deletes it.
    m_pMapX->setValidator(digits);
    m_pMapY->setValidator(digits);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel("Name:", this), 0, 0);
    grid->addWidget(m_pName, 0, 1, 1, 2);
    grid->addWidget(m_pFirstLabel, 1, 0);
    grid->addWidget(m_pFirst, 1, 1);
    grid->addWidget(m_pNorthSouth, 1, 2);
    // In UTM the zone takes the place of the hemispheres, its label above it.
    grid->addWidget(m_pZoneLabel, 1, 2, Qt::AlignBottom);
    grid->addWidget(m_pSecondLabel, 2, 0);
    grid->addWidget(m_pSecond, 2, 1);
    grid->addWidget(m_pEastWest, 2, 2);
    grid->addWidget(m_pZone, 2, 2);
    grid->setColumnStretch(1, 1);

    auto* pixel = new QHBoxLayout;
    auto* xLabel = new QLabel("Map X:", this);
    auto* yLabel = new QLabel("Map Y:", this);
    xLabel->setBuddy(m_pMapX);
    yLabel->setBuddy(m_pMapY);
    pixel->addWidget(xLabel);
    pixel->addWidget(m_pMapX, 1);
    pixel->addWidget(yLabel);
    pixel->addWidget(m_pMapY, 1);

    auto* add = platform::SmallButton("Add", this);
    add->setObjectName("add");
    // Without auto-default, Enter pressed while this button has the focus goes on to the dialog's
    // default button, OK. The other buttons apart from OK are set the same way.
    add->setAutoDefault(false);
    m_pUpdate = platform::SmallButton("Update", this);
    m_pUpdate->setObjectName("update");
    m_pUpdate->setAutoDefault(false);
    m_pRemove = platform::SmallButton("Remove", this);
    m_pRemove->setObjectName("remove");
    m_pRemove->setAutoDefault(false);
    // Both need a marked row, and none is marked at the start; OnSelectionChanged enables them.
    m_pUpdate->setEnabled(false);
    m_pRemove->setEnabled(false);
    auto* edits = new QHBoxLayout;
    edits->addWidget(add);
    edits->addWidget(m_pUpdate);
    edits->addWidget(m_pRemove);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName("pointList");
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({"Name", "PositionPair"});
    platform::MakeRowList(*m_pList);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QList<QTreeWidgetItem*> rows;
    // Rows are made in the order of the points. The handlers find a point by its row number alone,
    // so the rows must never be sorted or filtered separately.
    for (const CPositionPair& pair : m_points)
        rows.append(new QTreeWidgetItem(QStringList{platform::ShownLine(pair.m_strName), PositionPairText(pair)}));
    m_pList->addTopLevelItems(rows);
    for (int column = 0; column < 2; ++column) m_pList->resizeColumnToContents(column);

    auto* ok = platform::SmallButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = platform::SmallButton("Cancel", this);
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ok);
    closing->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(grid);
    layout->addLayout(pixel);
    layout->addLayout(edits);
    layout->addWidget(m_pList, 1);
    layout->addLayout(closing);

    connect(add, &QPushButton::clicked, this, &CReferencePointsDlg::OnAdd);
    connect(m_pUpdate, &QPushButton::clicked, this, &CReferencePointsDlg::OnUpdate);
    connect(m_pRemove, &QPushButton::clicked, this, &CReferencePointsDlg::OnRemove);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CReferencePointsDlg::OnSelectionChanged);
    connect(ok, &QPushButton::clicked, this, &CReferencePointsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CReferencePointsDlg::reject);

    // The proposal supplies pixel and position, but its own name is replaced by "Reference". It is
    // not in the list until the user presses Add.
    ShowInFields(CPositionPair("Reference", proposal.m_point, proposal.m_position));
    // The whole width of the 240-pixel screen.
    resize(236, 300);
}

// Blocks until the dialog closes. An empty optional means cancelled, which differs from an
// accepted list that has no points.
std::optional<CPositionPairList> CReferencePointsDlg::Run()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return m_points;
}

// Text of the second column: the position in the dialog's format, then the pixel, so a point at x
// 120, y 80 ends in "-> (120, 80)".
QString CReferencePointsDlg::PositionPairText(const CPositionPair& pair) const
{
    std::string position;
    pair.m_position.Format(position, ", ", m_format);
    return QString::fromStdString(
        tervion::Format("(%s) -> (%d, %d)", position, pair.m_point.x(), pair.m_point.y()));
}

void CReferencePointsDlg::ShowInFields(const CPositionPair& pair)
{
    m_pName->setText(pair.m_strName);
    // The first field holds the easting and the second the northing, while ToUTM and FromUTM take
    // the northing first; keep the two orders apart.
    if (m_format == CF_UTM) {
        double northing = 0.0, easting = 0.0;
        std::string zone;
        pair.m_position.ToUTM(northing, easting, zone);
        // Two decimals are kept, and ReadFields reads this text back. Marking a row and pressing
        // Update therefore stores the rounded value.
        m_pFirst->setText(QString::fromStdString(tervion::Format("%.2f", easting)));
        m_pSecond->setText(QString::fromStdString(tervion::Format("%.2f", northing)));
        m_pZone->setText(QString::fromStdString(zone));
    } else {
        // The hemisphere comes from the sign: -33.5 selects index 1, South, while 33.5 and exactly
        // 0 select index 0, North.
        m_pNorthSouth->setCurrentIndex(pair.m_position.m_dLatitude < 0.0 ? 1 : 0);
        m_pEastWest->setCurrentIndex(pair.m_position.m_dLongitude < 0.0 ? 1 : 0);
        std::string latitude, longitude;
        pair.m_position.FormatLatitude(latitude, m_format, false);
        pair.m_position.FormatLongitude(longitude, m_format, false);
        m_pFirst->setText(QString::fromStdString(latitude));
        m_pSecond->setText(QString::fromStdString(longitude));
    }
    m_pMapX->setText(QString::number(pair.m_point.x()));
    m_pMapY->setText(QString::number(pair.m_point.y()));
}

// The focus is set after the message box, so that the user returns to the field at fault.
void CReferencePointsDlg::Refuse(const QString& text, QWidget* field)
{
    platform::MessageBox(this, text, kCaption, platform::MsgButtons::OK, platform::MsgIcon::Warning);
    field->setFocus();
}

// Checks the fields one after another and stops at the first that fails, having reported it
// through Refuse; callers just return on an empty result. The name is not checked, so it may be
// empty or repeat another point's. The point list is not touched here.
std::optional<CPositionPair> CReferencePointsDlg::ReadFields()
{
    // A fresh position: nothing of an earlier point leaks into this one.
    CPosition position;
    if (m_format == CF_UTM) {
        double easting = 0.0, northing = 0.0;
        if (!ReadNumber(m_pFirst, easting)) {
            Refuse("The easting is not a number.", m_pFirst);
            return std::nullopt;
        }
        if (!ReadNumber(m_pSecond, northing)) {
            Refuse("The northing is not a number.", m_pSecond);
            return std::nullopt;
        }
        if (!position.FromUTM(northing, easting, m_pZone->text().toStdString())) {
            Refuse("The zone is not a UTM zone such as 32U.", m_pZone);
            return std::nullopt;
        }
    } else {
        // The number is read only to find out whether the text begins with one. The value is
        // dropped, because ParseText reads the whole text again according to the format, minutes
        // and seconds included.
        double unused = 0.0;
        if (!ReadNumber(m_pFirst, unused)) {
            Refuse("The latitude is not a number.", m_pFirst);
            return std::nullopt;
        }
        if (!ReadNumber(m_pSecond, unused)) {
            Refuse("The longitude is not a number.", m_pSecond);
            return std::nullopt;
        }
        // Longitude goes first here, although it is the second field on the page.
        position.ParseText(m_pSecond->text().toStdString(), m_pEastWest->currentIndex(),
                           m_pFirst->text().toStdString(), m_pNorthSouth->currentIndex(), m_format);
    }
    int x = 0, y = 0;
    // Empty, or more digits than a pixel coordinate holds.
    if (!tervion::ScanInt(m_pMapX->text().toStdString(), x)) {
        Refuse("Map X is not a number.", m_pMapX);
        return std::nullopt;
    }
    if (!tervion::ScanInt(m_pMapY->text().toStdString(), y)) {
        Refuse("Map Y is not a number.", m_pMapY);
        return std::nullopt;
    }
    return CPositionPair(m_pName->text(), QPoint(x, y), position);
}

// Index of the marked row, or -1 when none is marked or the row has no point behind it. A result
// of 0 or more can thus be used to step into m_points without a further check.
int CReferencePointsDlg::MarkedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty()) return -1;
    const int row = m_pList->indexOfTopLevelItem(selected.first());
    return row >= 0 && row < static_cast<int>(m_points.size()) ? row : -1;
}

void CReferencePointsDlg::OnAdd()
{
    const std::optional<CPositionPair> pair = ReadFields();
    if (!pair) return;
    // Newest first: the calibration takes the newest and the oldest point.
    m_points.push_front(*pair);
    // Inserted at row 0 to match push_front. A row marked before moves down together with its
    // point: row 2 becomes row 3, and MarkedRow looks the number up afresh each time.
    m_pList->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{platform::ShownLine(pair->m_strName),
                                                                   PositionPairText(*pair)}));
    m_pList->resizeColumnToContents(1);
}

// Replaces the marked point in place, so its rank among newest and oldest stays the same. If a
// field is refused, the old point remains.
void CReferencePointsDlg::OnUpdate()
{
    const int row = MarkedRow();
    if (row < 0) return;
    const std::optional<CPositionPair> pair = ReadFields();
    if (!pair) return;
    *std::next(m_points.begin(), row) = *pair;
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    item->setText(0, platform::ShownLine(pair->m_strName));
    item->setText(1, PositionPairText(*pair));
}

void CReferencePointsDlg::OnRemove()
{
    const int row = MarkedRow();
    if (row < 0) return;
    m_points.erase(std::next(m_points.begin(), row));
    // Taking an item out of the tree hands its ownership to the caller, so it is deleted here.
    delete m_pList->takeTopLevelItem(row);
    if (m_points.empty()) {
        m_pUpdate->setEnabled(false);
        m_pRemove->setEnabled(false);
    }
}

void CReferencePointsDlg::OnSelectionChanged()
{
    const int row = MarkedRow();
    // Deselected: the fields keep what they show, and the buttons wait for the next row.
    m_pUpdate->setEnabled(row >= 0);
    m_pRemove->setEnabled(row >= 0);
    // Overwrites whatever was typed in the fields, including values not yet added.
    if (row >= 0) ShowInFields(*std::next(m_points.begin(), row));
}

// Judges and returns the list only: values typed in the fields but not added or updated are not
// part of the result.
void CReferencePointsDlg::accept()
{
    // A degenerate pair would make a scale infinite or zero: say so while the user can mend it;
    // Cancel leaves the map's own points.
    const QString fault = CMapInfo::CalibrationFault(m_points);
    // An empty text means the points can be used; otherwise the dialog stays open with the edited
    // list intact.
    if (!fault.isEmpty()) {
        platform::MessageBox(this, fault + "\nMend or remove a point, or Cancel to keep the map's points.",
                             kCaption, platform::MsgButtons::OK, platform::MsgIcon::Warning);
        m_pList->setFocus();
        return;
    }
    QDialog::accept();
}
