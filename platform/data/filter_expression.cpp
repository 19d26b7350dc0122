/*
 * Parses a record filter once into a tree of nodes, then evaluates that tree against each record
 * with three-valued logic. Tokenize splits the text, and Parser builds the tree by recursive
 * descent: OR binds loosest, then AND, then NOT. While parsing, Parser resolves each field's type
 * through the supplied callback, so constants are coerced and LIKE patterns compiled only once.
 * Evaluate walks the tree, reading field values through a second callback, and accepts a record
 * only when the result is True, so an Unknown caused by a null excludes it.
 */
#include "platform/data/filter_expression.h"

#include <QRegularExpression>
#include <vector>

#include "platform/data/values.h"

namespace dal {

// One parse-tree node, whose kind decides which members are used. Or and And have two children and
// Not has one. The leaf kinds use field or leftConstant on the left, and rightField or constants
// on the right.
struct TFilterExpression::Node {
    enum Kind { Or, And, Not, Compare, IsNull, In, Like } kind;
    QString op;                                  // Compare: = <> < > <= >=
    bool negated = false;                        // IS NOT NULL, NOT IN, NOT LIKE
    std::vector<std::unique_ptr<Node>> children; // Or, And, Not
    QString field;                               // left side: a field name (or empty with a constant)
    // Filled from the type callback while parsing; ftUnknown leaves constants as written and skips
    // coercion.
    TFieldType fieldType = ftUnknown;
    QVariant leftConstant;
    QString rightField;
    QVariantList constants; // right side constants (one, or the IN list)
    QRegularExpression like, likeNoCase; // LIKE: the pattern, compiled once for the filter's lifetime
};

namespace {

// pos is the zero-based offset of the token's first character; errors report it one-based.
struct Token {
    enum Type { End, Name, Text, Number, Op, LParen, RParen, Comma } type;
    QString text;
    int pos;
};

// Scans left to right and always ends the list with an End token. An unclosed quote or bracket, a
// lone '!', or any character no branch accepts raises the position error.
std::vector<Token> Tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    auto fail = [&](int at) {
        DatabaseError(QStringLiteral("Invalid filter expression at position %1: %2").arg(at + 1).arg(s));
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            int j = i + 1;
            for (;;) {
                if (j >= n) fail(i);
                if (s.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && s.at(j + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s.at(j++);
            }
            out.push_back({Token::Text, text, i});
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name may hold spaces or symbols; the brackets are dropped, so [VALOR
            // TOTAL] yields the name VALOR TOTAL.
            const int j = s.indexOf(QLatin1Char(']'), i);
            if (j < 0) fail(i);
            out.push_back({Token::Name, s.mid(i + 1, j - i - 1), i});
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1).isDigit())) {
            int j = i + 1;
            while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            out.push_back({Token::Number, s.mid(i, j - i), i});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            out.push_back({Token::Name, s.mid(i, j - i), i});
            i = j;
        } else if (c == QLatin1Char('(')) {
            out.push_back({Token::LParen, QStringLiteral("("), i++});
        } else if (c == QLatin1Char(')')) {
            out.push_back({Token::RParen, QStringLiteral(")"), i++});
        } else if (c == QLatin1Char(',')) {
            out.push_back({Token::Comma, QStringLiteral(","), i++});
        } else if (QStringLiteral("=<>!").contains(c)) {
            QString op(c);
            if (i + 1 < n) {
                const QChar d = s.at(i + 1);
                if ((c == QLatin1Char('<') && (d == QLatin1Char('>') || d == QLatin1Char('='))) ||
                    ((c == QLatin1Char('>') || c == QLatin1Char('!')) && d == QLatin1Char('=')))
                    op += d;
            }
            if (op == QLatin1String("!")) fail(i);
            const int len = int(op.size());
            if (op == QLatin1String("!=")) op = QStringLiteral("<>");
            out.push_back({Token::Op, op, i});
            i += len;
        } else {
            fail(i);
        }
    }
    // The End token at position n lets the parser treat the end of the text as a token and report
    // its position.
    out.push_back({Token::End, QString(), n});
    return out;
}

class Parser {
public:
    Parser(const QString& text, const TFilterExpression::FieldTypeOf& types)
        : text_(text), tokens_(Tokenize(text)), types_(types) {}

    // Any token left over after a complete expression, such as a stray ')', is reported at that
    // token.
    std::unique_ptr<TFilterExpression::Node> ParseAll() {
        auto node = ParseOr();
        if (Peek().type != Token::End) Fail();
        return node;
    }

private:
    using Node = TFilterExpression::Node;
    const Token& Peek() const { return tokens_[pos_]; }
    const Token& Take() { return tokens_[pos_++]; }
    bool IsWord(const char* w) const {
        return Peek().type == Token::Name && Peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void Fail() const {
        DatabaseError(QStringLiteral("Invalid filter expression at position %1: %2").arg(Peek().pos + 1).arg(text_));
    }

    // Building the tree to the left makes the operators left-associative: A OR B OR C becomes
    // Or(Or(A, B), C).
    std::unique_ptr<Node> Join(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->children.push_back(std::move(left));
        n->children.push_back(std::move(right));
        return n;
    }
    std::unique_ptr<Node> ParseOr() {
        auto left = ParseAnd();
        while (IsWord("OR")) {
            Take();
            left = Join(Node::Or, std::move(left), ParseAnd());
        }
        return left;
    }
    // Because ParseOr calls ParseAnd, AND binds tighter: A OR B AND C parses as Or(A, And(B, C)).
    std::unique_ptr<Node> ParseAnd() {
        auto left = ParseUnary();
        while (IsWord("AND")) {
            Take();
            left = Join(Node::And, std::move(left), ParseUnary());
        }
        return left;
    }
    std::unique_ptr<Node> ParseUnary() {
        if (IsWord("NOT")) {
            Take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->children.push_back(ParseUnary());
            return n;
        }
        if (Peek().type == Token::LParen) {
            Take();
            auto inner = ParseOr();
            if (Take().type != Token::RParen) {
                // Stepping back makes the error report the position of the token that should have
                // been ')'.
                --pos_;
                Fail();
            }
            return inner;
        }
        return ParseComparison();
    }
    bool IsConstantWord() const { return IsWord("NULL") || IsWord("TRUE") || IsWord("FALSE"); }
    // A number without a dot becomes a qlonglong when it fits; otherwise it becomes a double. So
    // 12 gives an integer, 12.5 a double, and 99999999999999999999 overflows toLongLong and falls
    // back to double.
    QVariant Constant() {
        const Token t = Take();
        if (t.type == Token::Text) return t.text;
        if (t.type == Token::Number) {
            bool ok = false;
            if (!t.text.contains(QLatin1Char('.'))) {
                const qlonglong v = t.text.toLongLong(&ok);
                if (ok) return v;
            }
            const double d = t.text.toDouble(&ok);
            if (!ok) {
                --pos_;
                Fail();
            }
            return d;
        }
        if (t.type == Token::Name && t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return QVariant();
        if (t.type == Token::Name && t.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
        if (t.type == Token::Name && t.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
        --pos_;
        Fail();
    }
    std::unique_ptr<Node> ParseComparison() {
        auto n = std::make_unique<Node>();
        // A Name that is not NULL, TRUE or FALSE is a field, and its type is looked up now. Any
        // error the callback raises for an unknown field therefore surfaces while parsing.
        if (Peek().type == Token::Name && !IsConstantWord()) {
            n->field = Take().text;
            n->fieldType = types_(n->field);
        } else {
            n->leftConstant = Constant();
        }
        if (IsWord("IS")) {
            Take();
            n->kind = Node::IsNull;
            if (IsWord("NOT")) {
                Take();
                n->negated = true;
            }
            if (!IsWord("NULL")) Fail();
            Take();
            return n;
        }
        // A NOT at this point belongs to the comparison, as in NOT IN or NOT LIKE. Before a plain
        // operator it is rejected below.
        if (IsWord("NOT")) {
            Take();
            n->negated = true;
        }
        if (IsWord("IN")) {
            Take();
            n->kind = Node::In;
            if (Take().type != Token::LParen) {
                --pos_;
                Fail();
            }
            for (;;) {
                n->constants.append(Constant());
                const Token t = Take();
                if (t.type == Token::RParen) break;
                if (t.type != Token::Comma) {
                    --pos_;
                    Fail();
                }
            }
            CoerceConstants(*n);
            return n;
        }
        if (IsWord("LIKE")) {
            Take();
            n->kind = Node::Like;
            n->constants.append(Constant());
            SetLikePattern(*n);
            return n;
        }
        // A negated plain comparison, such as A NOT = 1, or a missing operator is an error.
        if (n->negated || Peek().type != Token::Op) Fail();
        n->kind = Node::Compare;
        n->op = Take().text;
        if (Peek().type == Token::Name && !IsConstantWord()) {
            n->rightField = Take().text;
            // The result is discarded, so the call only checks the name; at each record, Compare
            // coerces the right field's value to the left field's type.
            types_(n->rightField);
        } else {
            n->constants.append(Constant());
        }
        // "= NULL" and "<> NULL" read as IS [NOT] NULL.
        if (n->rightField.isEmpty() && IsNullValue(n->constants.first()) && (n->op == "=" || n->op == "<>")) {
            n->kind = Node::IsNull;
            n->negated = n->op == "<>";
        }
        CoerceConstants(*n);
        return n;
    }

    // Constants take the field's type once here rather than at every record; one that does not convert
    // stays as written (a partial text such as 'AB*', say).
    static void CoerceConstants(Node& n) {
        // Text fields and unknown types keep their constants as written, so '01' compared with a
        // text field stays a string.
        if (n.fieldType == ftUnknown || IsTextType(n.fieldType)) return;
        for (QVariant& c : n.constants) {
            try {
                c = CoerceValue(c, n.fieldType);
            } catch (const rtl::Exception&) {
            }
        }
    }

    // LIKE's "%" is any text and "_" any one character; the rest is matched as written.
    static void SetLikePattern(Node& n) {
        // For example, 'AB%' becomes the anchored pattern AB.*, which matches ABC but not XABC.
        // Every other character is escaped, so a '.' in the constant matches only a dot.
        QString pattern;
        for (const QChar ch : ValueToText(n.constants.first())) {
            if (ch == QLatin1Char('%'))
                pattern += QLatin1String(".*");
            else if (ch == QLatin1Char('_'))
                pattern += QLatin1Char('.');
            else
                pattern += QRegularExpression::escape(QString(ch));
        }
        n.like.setPattern(QRegularExpression::anchoredPattern(pattern));
        // Both case variants are compiled now, so Eval only has to pick one according to the
        // options.
        n.likeNoCase.setPattern(n.like.pattern());
        n.likeNoCase.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    }

    QString text_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    // Refers to the callback given to TFilterExpression's constructor, which outlives the Parser
    // built and discarded there.
    const TFilterExpression::FieldTypeOf& types_;
};

// Comparisons with a null are unknown, as in SQL; a record is shown only when the whole expression is true.
enum Truth { False, True, Unknown };
Truth Of(bool b) {
    return b ? True : False;
}

// A null on either side gives Unknown. The right value is coerced to the left field's type on
// every call, because a right-hand field's value was never coerced while parsing; if coercion
// fails, the raw value is kept.
Truth Compare(const QVariant& left, TFieldType type, const QString& op, const QVariant& rightRaw, TFilterOptions o) {
    if (IsNullValue(left) || IsNullValue(rightRaw)) return Unknown;
    const bool ci = o.testFlag(foCaseInsensitive);
    QVariant right = rightRaw;
    if (type != ftUnknown && !IsTextType(type)) {
        try {
            right = CoerceValue(rightRaw, type);
        } catch (const rtl::Exception&) {
            right = rightRaw;
        }
    }
    if (op == QLatin1String("=") || op == QLatin1String("<>")) {
        bool equal;
        const QString pattern = right.metaType().id() == QMetaType::QString ? right.toString() : QString();
        // With = or <>, a text constant ending in '*' compares by prefix. NOME = 'AB*' is True for
        // ABC, and NOME <> 'AB*' is False for it.
        if (!o.testFlag(foNoPartialCompare) && pattern.endsWith(QLatin1Char('*')))
            equal = ValueToText(left).startsWith(pattern.chopped(1), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        else
            equal = CompareValues(left, right, ci) == 0;
        return Of(op == QLatin1String("=") ? equal : !equal);
    }
    const int c = CompareValues(left, right, ci);
    if (op == QLatin1String("<")) return Of(c < 0);
    if (op == QLatin1String(">")) return Of(c > 0);
    if (op == QLatin1String("<=")) return Of(c <= 0);
    // The only operator left at this point is >=, since the tokenizer produces no other.
    return Of(c >= 0);
}

// Or stops at a True left side and And at a False one, so the right side is not evaluated in those
// cases.
Truth Eval(const TFilterExpression::Node& n, const TFilterExpression::FieldValueOf& values, TFilterOptions o) {
    using Node = TFilterExpression::Node;
    switch (n.kind) {
    case Node::Or: {
        const Truth a = Eval(*n.children[0], values, o);
        if (a == True) return True;
        const Truth b = Eval(*n.children[1], values, o);
        // True OR Unknown is True, while False OR Unknown is Unknown, as in SQL.
        return b == True ? True : (a == Unknown || b == Unknown ? Unknown : False);
    }
    case Node::And: {
        const Truth a = Eval(*n.children[0], values, o);
        if (a == False) return False;
        const Truth b = Eval(*n.children[1], values, o);
        return b == False ? False : (a == Unknown || b == Unknown ? Unknown : True);
    }
    case Node::Not: {
        const Truth a = Eval(*n.children[0], values, o);
        // NOT keeps Unknown as Unknown, so NOT (X = 1) still hides a record whose X is null.
        return a == Unknown ? Unknown : Of(a == False);
    }
    default:
        break;
    }
    const QVariant left = n.field.isEmpty() ? n.leftConstant : values(n.field);
    switch (n.kind) {
    case Node::IsNull:
        // IS [NOT] NULL is the only leaf that never gives Unknown.
        return Of(IsNullValue(left) != n.negated);
    case Node::In: {
        if (IsNullValue(left)) return Unknown;
        bool found = false;
        for (const QVariant& c : n.constants)
            found = found || Compare(left, n.fieldType, QStringLiteral("="), c, o | foNoPartialCompare) == True;
        return Of(found != n.negated);
    }
    case Node::Like: {
        if (IsNullValue(left)) return Unknown;
        const QRegularExpression& re = o.testFlag(foCaseInsensitive) ? n.likeNoCase : n.like;
        return Of(re.match(ValueToText(left)).hasMatch() != n.negated);
    }
    default: {
        const QVariant right = n.rightField.isEmpty() ? n.constants.first() : values(n.rightField);
        return Compare(left, n.fieldType, n.op, right, o);
    }
    }
}

} // namespace

// Parsing happens here, so a malformed text throws from the constructor and no object is created.
TFilterExpression::TFilterExpression(const QString& text, const FieldTypeOf& types) {
    Parser p(text, types);
    root_ = p.ParseAll();
}
TFilterExpression::~TFilterExpression() = default;
TFilterExpression::TFilterExpression(TFilterExpression&&) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&&) noexcept = default;

bool TFilterExpression::Evaluate(const FieldValueOf& values, TFilterOptions options) const {
    // Only True passes; both False and Unknown reject the record.
    return Eval(*root_, values, options) == True;
}

} // namespace dal
