// "Reference Points": the editor of the current map's reference points, with a proposal for a new
// one (the pixel under the marker and the last GPS position) in the fields.
//
// How the Map page calls it ("References...", only while a map is current):
//
//     CReferencePointsDlg dlg(map.ReferencePoints(), CPositionPair({}, cursor, lastPosition), format, this);
//     if (std::optional<CPositionPairList> points = dlg.Run()) {
//         QString fault;
//         m_catalogue.SetReferencePoints(m_catalogue.CurrentIndex(), std::move(*points), &fault);
//         ... save the catalogue, report a failed save, repaint
//     }
//
// Run gives nothing after Cancel (the map keeps its points). OK is refused, with a message saying
// why, while the first and the last point would give no calibration (CMapInfo::CalibrationFault),
// so what Run gives the catalogue always accepts. Add and Update are refused, with a message
// saying which field, while a coordinate or pixel text holds no number.
#pragma once

#include <QDialog>
#include <optional>

#include "geo/coordformat.h"
#include "maps/positionpair.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CReferencePointsDlg : public QDialog {
    Q_OBJECT
public:
    // points: the map's list, newest first, copied as the working list. proposal: its point and
    // position fill the fields, under the name "Reference" (its own name is not used).
    CReferencePointsDlg(const CPositionPairList& points, const CPositionPair& proposal, CoordFormat format,
                        QWidget* parent = nullptr);

    // Modal. The working list after OK, nothing after Cancel.
    std::optional<CPositionPairList> Run();

    // The working list as edited so far, newest first.
    const CPositionPairList& Points() const { return m_points; }

    void accept() override;

private:
    void OnAdd();
    void OnUpdate();
    void OnRemove();
    void OnSelectionChanged();

    // The fields as a point; nothing, after telling the user which field holds no number.
    std::optional<CPositionPair> ReadFields();
    void ShowInFields(const CPositionPair& pair);
    QString PositionPairText(const CPositionPair& pair) const;
    // The marked row, -1 for none.
    int MarkedRow() const;
    void Refuse(const QString& text, QWidget* field);

    CPositionPairList m_points;
    CoordFormat m_format;

    QLineEdit* m_pName = nullptr;
    QLabel* m_pFirstLabel = nullptr;  // "Latitude:" or "Easting:"
    QLabel* m_pSecondLabel = nullptr; // "Longitude:" or "Northing:"
    QLineEdit* m_pFirst = nullptr;    // latitude or easting text
    QLineEdit* m_pSecond = nullptr;   // longitude or northing text
    QComboBox* m_pNorthSouth = nullptr;
    QComboBox* m_pEastWest = nullptr;
    QLabel* m_pZoneLabel = nullptr;
    QLineEdit* m_pZone = nullptr;
    QLineEdit* m_pMapX = nullptr;
    QLineEdit* m_pMapY = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pRemove = nullptr;
    QTreeWidget* m_pList = nullptr;
};
