#pragma once

#include <QString>

namespace updater {

// A SQL command that knows where its single-quoted literals are, so searches and rewrites touch only the
// code around them: a type word or a ";" inside a quoted value is data, not syntax.
// Positions are 0-based; edits keep the literal map up to date.
class SqlText {
public:
    enum class Match { Substring, Word };

    explicit SqlText(const QString& text = {});

    const QString& text() const { return text_; }
    void setText(const QString& text);
    bool isEmpty() const { return text_.isEmpty(); }
    qsizetype size() const { return text_.size(); }

    // Searches outside literals. Match::Word requires that an end of the pattern which is a word
    // character (letter, digit, "_" or "$") does not touch another word character.
    qsizetype indexOf(const QString& pattern, qsizetype from = 0, Qt::CaseSensitivity cs = Qt::CaseSensitive,
                      Match match = Match::Substring) const;
    bool contains(const QString& pattern, Match match = Match::Substring) const {
        return indexOf(pattern, 0, Qt::CaseSensitive, match) >= 0;
    }
    bool containsAll(std::initializer_list<const char*> patterns) const;
    bool containsAny(std::initializer_list<const char*> patterns) const;

    // Rewrites outside literals; they return whether (or how often) the pattern was found.
    bool replaceFirst(const QString& from, const QString& to, Qt::CaseSensitivity cs = Qt::CaseSensitive,
                      Match match = Match::Substring);
    int replaceAll(const QString& from, const QString& to, Qt::CaseSensitivity cs = Qt::CaseInsensitive,
                   Match match = Match::Word);
    void replaceAt(qsizetype pos, qsizetype length, const QString& to);
    void append(const QString& tail) { setText(text_ + tail); }

    QString mid(qsizetype pos, qsizetype length = -1) const { return text_.mid(pos, length); }

    // The text after the first occurrence of pattern (outside literals), or an empty text.
    QString after(const QString& pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

private:
    bool wordEdgesFree(qsizetype pos, const QString& pattern) const;

    QString text_;
    QString code_; // text_ with the inside of every literal blanked out; same length
};

bool isSqlWordChar(QChar c);

// The text with every single-quoted literal's content replaced by a placeholder of the same length.
QString maskLiterals(const QString& text);

// ASCII upper-casing of everything outside single-quoted literals.
QString upperCaseOutsideLiterals(const QString& text);

} // namespace updater
