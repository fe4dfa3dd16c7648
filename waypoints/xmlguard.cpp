/*
 * Turns raw bytes into code units and runs them through a small state machine that follows the
 * markup without checking that it is well formed. Scan collects the first four bytes to learn the
 * unit size, then passes each complete unit to Unit, which tracks the current piece and its
 * length. All state lives in the object, so a document may be cut into chunks anywhere, but the
 * chunks must come in order and each document needs a fresh object.
 */
#include "waypoints/xmlguard.h"

namespace {

} // namespace

// Needs four bytes in m_pending. The four-byte patterns are tested before the two-byte ones
// because they overlap: ff fe 00 00 (UTF-32) also begins with ff fe (UTF-16).
void CXmlGuard::DetectEncoding()
{
    const auto b = [this](int i) { return static_cast<unsigned char>(m_pending[i]); };
    // Byte order marks, then the "<?" or "<" of a document without one.
    if ((b(0) == 0 && b(1) == 0 && b(2) == 0xfe && b(3) == 0xff) ||
        (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<')) {
        m_nUnitSize = 4;
        m_bBigEndian = true;
    } else if ((b(0) == 0xff && b(1) == 0xfe && b(2) == 0 && b(3) == 0) ||
               (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0)) {
        m_nUnitSize = 4;
    } else if ((b(0) == 0xfe && b(1) == 0xff) || (b(0) == 0 && b(1) == '<')) {
        m_nUnitSize = 2;
        m_bBigEndian = true;
    } else if ((b(0) == 0xff && b(1) == 0xfe) || (b(0) == '<' && b(1) == 0)) {
        m_nUnitSize = 2;
    } else {
        // UTF-8 and the 8-bit encodings: markup characters are single bytes that never occur
        // inside another character.
        m_nUnitSize = 1;
    }
}

bool CXmlGuard::Scan(const char* data, qsizetype size)
{
    if (m_bFailed) return false;
    qsizetype i = 0;
    if (m_nUnitSize == 0) {
        while (i < size && m_pending.size() < 4) m_pending += data[i++];
        if (m_pending.size() < 4) return true; // too short to pass any bound yet
        DetectEncoding();
        // The four bytes are scanned as ordinary input by a nested call, which goes no deeper
        // because the unit size is now known. m_pending is emptied first, since that call
        // assembles its units there.
        const QByteArray head = m_pending;
        m_pending.clear();
        if (!Scan(head.constData(), head.size())) return false;
    }
    for (; i < size; ++i) {
        m_pending += data[i];
        if (m_pending.size() < m_nUnitSize) continue;
        char32_t c = 0;
        for (int k = 0; k < m_nUnitSize; ++k) {
            // Takes the most significant byte first. The little-endian pair 3c 00 is read from
            // index 1, then 0, giving 0x3c, '<'.
            const auto byte = static_cast<unsigned char>(m_pending[m_bBigEndian ? k : m_nUnitSize - 1 - k]);
            c = (c << 8) | byte;
        }
        m_pending.clear();
        if (!Unit(c)) return false;
    }
    return true;
}

bool CXmlGuard::Unit(char32_t c)
{
    if (c == u'\n') ++m_nLine;
    // Counts code units, so a three-byte UTF-8 character adds 3.
    ++m_nPiece;
    switch (m_state) {
    case State::Text:
        if (c == u'<') {
            m_state = State::Open;
            // The '<' ends the text and is itself the first unit of the new piece.
            m_nPiece = 1;
        }
        break;
    case State::Open:
        if (c == u'!') {
            m_state = State::Bang;
            m_bang.clear();
        } else if (c == u'?') {
            m_state = State::Pi;
        } else {
            m_state = State::Tag;
            m_nAttributes = 0;
        }
        break;
    case State::Bang:
        // Units outside ASCII become '?', which matches neither opening. In "<!DOCTYPE" the 'D'
        // already rules out both, while a single '-' has to wait for the next unit.
        m_bang += static_cast<char>(c < 0x80 ? c : '?');
        if (m_bang == "--") {
            m_state = State::Comment;
        } else if (m_bang == "[CDATA[") {
            m_state = State::CData;
        } else if (!QByteArray("--").startsWith(m_bang) && !QByteArray("[CDATA[").startsWith(m_bang)) {
            // DOCTYPE, or a declaration of its internal subset.
            m_state = State::Declaration;
            m_quote = 0;
            m_nBrackets = 0;
        }
        break;
    case State::Tag:
        // Inside quotes '=' and '>' are plain data, so they neither count as an attribute nor end
        // the tag.
        if (c == u'"' || c == u'\'') {
            m_state = State::Quoted;
            m_quote = c;
        } else if (c == u'=') {
            // Each '=' outside quotes stands for one attribute: the 1000th passes, the 1001st
            // fails.
            if (++m_nAttributes > kMaxAttributes)
                return Fail(QStringLiteral("An element has more than %1 attributes.").arg(kMaxAttributes));
        } else if (c == u'>') {
            m_state = State::Text;
            m_nPiece = 0;
        }
        break;
    case State::Quoted:
        if (c == m_quote) m_state = State::Tag;
        break;
    case State::Comment:
        if (c == u'>' && m_last[0] == u'-' && m_last[1] == u'-') {
            m_state = State::Text;
            m_nPiece = 0;
        }
        break;
    case State::CData:
        if (c == u'>' && m_last[0] == u']' && m_last[1] == u']') {
            m_state = State::Text;
            m_nPiece = 0;
        }
        break;
    case State::Pi:
        if (c == u'>' && m_last[1] == u'?') {
            m_state = State::Text;
            m_nPiece = 0;
        }
        break;
    case State::Declaration:
        if (m_quote != 0) {
            if (c == m_quote) m_quote = 0;
        } else if (c == u'"' || c == u'\'') {
            m_quote = c;
        } else if (c == u'[') {
            ++m_nBrackets;
        } else if (c == u']') {
            if (m_nBrackets > 0) --m_nBrackets;
        } else if (c == u'>' && m_nBrackets == 0) {
            m_state = State::Text;
            m_nPiece = 0;
        }
        break;
    }
    // Shifted only after the switch, so that the end tests above see the two units before c.
    m_last[0] = m_last[1];
    m_last[1] = c;
    if (m_nPiece > kMaxPiece) {
        const bool text = m_state == State::Text || m_state == State::CData;
        const bool tag = m_state == State::Tag || m_state == State::Quoted;
        return Fail(QStringLiteral("%1 is longer than %2 characters.")
                        .arg(text  ? QStringLiteral("A text")
                             : tag ? QStringLiteral("A tag")
                                   : QStringLiteral("A comment or declaration"))
                        .arg(kMaxPiece));
    }
    return true;
}

bool CXmlGuard::Fail(const QString& what)
{
    // Scan checks this flag first, so the first reason found is the one that stays in m_strWhy.
    // The line is where the bound was passed, not where the piece began.
    m_bFailed = true;
    m_strWhy = QStringLiteral("Line %1: %2").arg(m_nLine).arg(what);
    return false;
}
