// Bounds the work one piece of an XML document can ask of the reader, before the reader sees it.
//
// Qt's reader compares every attribute of an element with every other (50,000 attributes took
// seconds) and holds a whole text, comment or tag in memory however long it is, and both happen
// inside one call, where the caller cannot stop it. So the raw bytes pass through here first: a
// light scan of the markup counts the attributes of each tag and the length of each piece, in
// 8-bit encodings and in UTF-16 and UTF-32 (told from the first bytes, as XML does).
#pragma once

#include <QByteArray>
#include <QString>

class CXmlGuard {
public:
    // Far beyond any waypoint file (a GPX root carries half a dozen attributes).
    static constexpr int kMaxAttributes = 1000;
    // Characters of one text, comment, CDATA section, tag or declaration.
    static constexpr qint64 kMaxPiece = qint64{1} << 20;

    // The next bytes of the document; false once a bound is passed (and for every call after).
    bool Scan(const char* data, qsizetype size);
    // Why, with the line ("Line 3: An element has more than 1000 attributes.").
    const QString& Why() const { return m_strWhy; }

private:
    enum class State { Text, Open, Bang, Tag, Quoted, Comment, CData, Pi, Declaration };

    bool Unit(char32_t c);
    bool Fail(const QString& what);
    void DetectEncoding();

    QByteArray m_pending; // bytes of the first four, or of a code unit cut by a chunk's end
    int m_nUnitSize = 0;  // 1, 2 or 4 once known
    bool m_bBigEndian = false;

    State m_state = State::Text;
    qint64 m_nPiece = 0; // characters of the current piece
    int m_nAttributes = 0;
    char32_t m_quote = 0;
    char32_t m_last[2] = {0, 0}; // the two units before, for the ends "-->", "]]>" and "?>"
    QByteArray m_bang;           // what follows "<!", up to telling a comment from CDATA
    int m_nBrackets = 0;         // open '[' of a DOCTYPE's internal subset
    qint64 m_nLine = 1;
    bool m_bFailed = false;
    QString m_strWhy;
};
