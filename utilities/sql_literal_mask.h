#pragma once

// The quoted literals of a SQL text, hidden from the translator's textual steps and put back unchanged after
// them. A literal runs from a quote to the next quote that is not doubled; one left open runs to the end of
// the text. In the masked text each literal keeps its quotes and, unless told otherwise, its blanks (the
// concatenation pass tells literals with blanks from those without); every other character of it becomes a
// private-use character that no step searches for, and a two-character number right after the opening quote
// identifies it. A literal left open is cut off with the blanks before it and put back at the end.

#include <QString>
#include <vector>

namespace sqltext {

class LiteralMask {
public:
    enum class Blanks { Kept, Masked };
    explicit LiteralMask(const QString& sql, Blanks blanks = Blanks::Kept);

    // The text with its literals masked (the text itself when it holds no quote).
    const QString& Masked() const { return masked_; }
    // `out` := the text with every masked literal found in it replaced by the original, wherever the steps
    // moved it, followed by the literal left open, if any. False when some literal was not found intact
    // exactly once, or a piece of one stands elsewhere: a step cut a value apart, dropped or repeated it.
    bool Restore(const QString& text, QString& out) const;

private:
    struct Literal {
        qsizetype original; // position in the text as given
        qsizetype masked;   // position in the masked text
        qsizetype size;     // the same in both
    };
    QString sql_;
    QString masked_;
    std::vector<Literal> literals_;
    qsizetype openTail_ = -1; // where the literal left open (with the blanks before it) starts
    qsizetype maskChars_ = 0; // private-use characters of the masked text
};

} // namespace sqltext
