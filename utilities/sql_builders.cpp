/*
 * Builds SQL text from values and value lists: an INSERT from a TInsert, single value-list items,
 * IN lists cut into groups, compound-key and company/dealer conditions, and conditions over dotted
 * keys. TInsert collects columns in order through the AddCampo overloads, each tagged with a type
 * letter, and MontaSQLInsert reads them back to render each value by that letter. Every value
 * written without quotes goes through numero, which raises rtl::EConvertError on anything that
 * does not read as a number, so a malformed list stops the build. Quoted values either pass
 * through rtl::QuotedStr or have their single quotes stripped by semAspas.
 */
#include "utilities/sql_builders.h"

#include <QRegularExpression>
#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace {

// A value written into SQL without quotes must be a plain number.
const QString& numero(const QString& valor) {
    // Accepts an optional sign, then digits with an optional dot and fraction, or a dot and
    // digits, then an optional exponent: "12", "-3.5", ".5" and "1e10" pass, while "", "1,5" and
    // "1;x" fail.
    static const QRegularExpression kNumber(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!kNumber.match(rtl::Trim(valor)).hasMatch()) {
        throw rtl::EConvertError(QStringLiteral("'%1' is not a valid number for an SQL text").arg(valor));
    }
    // The match runs on the trimmed text, but the value comes back as given, with any surrounding
    // blanks kept.
    return valor;
}

// Drops every single quote instead of doubling it, so "d'a" becomes "da".
QString semAspas(QString valor) {
    return valor.remove(QLatin1Char('\''));
}

// The parts of a text between separators; an empty separator leaves the text whole.
QStringList separa(const QString& texto, const QString& separador) {
    return separador.isEmpty() ? QStringList{texto} : texto.split(separador);
}

// At most n parts: the last one takes the rest of the text.
QStringList separaEm(const QString& texto, const QString& separador, qsizetype n) {
    QStringList partes;
    qsizetype de = 0;
    // Text "1;2;3" with ";" and n = 2 gives ["1", "2;3"], since only n - 1 cuts are made.
    while (partes.size() < n - 1 && !separador.isEmpty()) {
        const qsizetype ate = texto.indexOf(separador, de);
        if (ate < 0) {
            break;
        }
        partes.append(texto.mid(de, ate - de));
        de = ate + separador.size();
    }
    partes.append(texto.mid(de));
    // Pads with empty texts so the result always has n parts: "1" with n = 3 gives ["1", "", ""].
    // Callers can therefore index any part below n.
    while (partes.size() < n) {
        partes.append(QString());
    }
    return partes;
}

// The items of a comma text: separated by commas or blanks; double quotes keep blanks and commas inside.
QStringList itensCommaText(const QString& texto) {
    QStringList itens;
    const qsizetype n = texto.size();
    // Every character at or below the space code counts as a blank, control characters included.
    auto pulaBrancos = [&](qsizetype i) {
        while (i < n && texto[i].unicode() <= u' ') {
            ++i;
        }
        return i;
    };
    qsizetype i = pulaBrancos(0);
    while (i < n) {
        QString item;
        if (texto[i] == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (texto[i] == QLatin1Char('"')) {
                    // Inside quotes a doubled quote stands for one quote, so "a""b" yields a"b. An
                    // unclosed quote takes the rest of the text.
                    if (i + 1 < n && texto[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i];
            }
        } else {
            const qsizetype de = i;
            while (i < n && texto[i].unicode() > u' ' && texto[i] != QLatin1Char(',')) {
                ++i;
            }
            item = texto.mid(de, i - de);
        }
        itens.append(item);
        i = pulaBrancos(i);
        // A trailing comma adds one last empty item. A comma right after another yields an empty
        // item through the unquoted branch, so "a,,b" gives a, "", b.
        if (i < n && texto[i] == QLatin1Char(',')) {
            if (i + 1 == n) {
                itens.append(QString());
            }
            i = pulaBrancos(i + 1);
        }
    }
    return itens;
}

} // namespace

// --- TInsert ---------------------------------------------------------------------------------------------------

TInsert::TInsert(const QString& pTabela, const QString& pBancoDados) : Tabela(pTabela), BancoDados(pBancoDados) {}

TInsertCampo& TInsert::novo(const QString& campo, const QString& tipo) {
    // Each column lives in its own heap object, so the returned reference stays valid when later
    // additions grow the vector.
    Campos.push_back(std::make_unique<TInsertCampo>());
    TInsertCampo& c = *Campos.back();
    c.Campo = campo;
    c.Tipo = tipo;
    return c;
}

void TInsert::AddCampo(const QString& Campo, const QString& ValorStr) {
    novo(Campo, QStringLiteral("S")).ValorStr = ValorStr;
}

void TInsert::AddCampo(const QString& Campo, qint32 ValorInt) {
    novo(Campo, QStringLiteral("I")).ValorInt = ValorInt;
}

void TInsert::AddCampo(const QString& Campo, double ValorDbl) {
    novo(Campo, QStringLiteral("F")).ValorDbl = ValorDbl;
}

void TInsert::AddCampo(const QString& Campo, const QDateTime& ValorDate) {
    novo(Campo, QStringLiteral("D")).ValorDate = rtl::FromQDateTime(ValorDate);
}

void TInsert::AddCampo(const QString& Campo, const QVariant& ValorVariant) {
    // A null variant becomes an empty "S" value, which MontaSQLInsert writes as null.
    if (ValorVariant.isNull()) {
        AddCampo(Campo, QString());
        return;
    }
    switch (ValorVariant.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong v = ValorVariant.toLongLong(&ok);
        if (ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
            AddCampo(Campo, qint32(v));
        } else {
            AddCampo(Campo, ValorVariant.toDouble());
        }
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        AddCampo(Campo, ValorVariant.toDouble());
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        AddCampo(Campo, ValorVariant.toString());
        break;
    case QMetaType::QDate:
        // A plain date is stored at the start of its day, so MontaSQLInsert writes it with
        // DataPSql.
        AddCampo(Campo, ValorVariant.toDate().startOfDay());
        break;
    case QMetaType::QDateTime:
        AddCampo(Campo, ValorVariant.toDateTime());
        break;
    // Kinds not listed add no column at all, so the INSERT has one column fewer.
    default:
        break;
    }
}

// --- builders --------------------------------------------------------------------------------------------------

QString MontaSQLInsert(const TInsert& insert) {
    QStringList colunas;
    QString valores;
    for (const auto& c : insert.GetCampos()) {
        colunas.append(c->Campo);
        // An empty text is written as null, not as two quotes.
        if (c->Tipo == u"S") {
            valores += c->ValorStr.isEmpty() ? QStringLiteral("null,") : rtl::QuotedStr(c->ValorStr) + QLatin1Char(',');
        } else if (c->Tipo == u"I") {
            valores += QString::number(c->ValorInt) + QLatin1Char(',');
        } else if (c->Tipo == u"F") {
            // Numbers in SQL texts use "." whatever the session's settings.
            valores += rtl::FloatToStr(c->ValorDbl, rtl::InvariantFormatSettings()) + QLatin1Char(',');
        } else if (c->Tipo == u"D") {
            // A value equal to its rtl::Int has no time part: 45000.0 goes through DataPSql and
            // 45000.5 through DataHoraPSql.
            const bool semHora = c->ValorDate == rtl::Int(c->ValorDate);
            valores += (semHora ? DataPSql(insert.GetBancoDados(), c->ValorDate)
                                : DataHoraPSql(insert.GetBancoDados(), c->ValorDate)) +
                       QLatin1Char(',');
        }
    }
    // Drops the comma left after the last value. With no columns the result is "INSERT INTO
    // t()VALUES()".
    if (valores.endsWith(QLatin1Char(','))) {
        valores.chop(1);
    }
    return QStringLiteral("INSERT INTO %1(%2)VALUES(%3)")
        .arg(insert.GetTabela(), colunas.join(QStringLiteral(", ")), valores);
}

QString FormataValorSQL(const QVariant& Valor, const QString& Tipo, const QString& BancoDados) {
    const QString valor = rtl::VarToStr(Valor);
    // An empty text counts as null, so an empty "A" value also gives "NULL,".
    if (Valor.isNull() || valor.isEmpty()) {
        return QStringLiteral("NULL,");
    }
    // An empty Tipo switches on the null character and falls to the default, which gives an empty
    // text.
    switch (Tipo.isEmpty() ? QChar().unicode() : Tipo[0].unicode()) {
    case u'A':
        return QLatin1Char('\'') + semAspas(valor) + QStringLiteral("',");
    case u'D': {
        rtl::TDateTime data;
        if (Valor.typeId() == QMetaType::QDate) {
            data = rtl::FromQDate(Valor.toDate());
        } else if (Valor.typeId() == QMetaType::QDateTime) {
            // Only the date part of a date-time is kept. Other kinds are read as text through
            // rtl::StrToDate.
            data = rtl::DateOf(rtl::FromQDateTime(Valor.toDateTime()));
        } else {
            data = rtl::StrToDate(valor);
        }
        return DataPSql(BancoDados, data) + QLatin1Char(',');
    }
    case u'F': {
        // Every dot is taken as a thousands mark and the first comma as the decimal mark:
        // "1.234,56" becomes "1234.56" before numero checks it.
        QString numeroSql = valor;
        numeroSql.remove(QLatin1Char('.'));
        const qsizetype virgula = numeroSql.indexOf(QLatin1Char(','));
        if (virgula >= 0) {
            numeroSql[virgula] = QLatin1Char('.');
        }
        return numero(numeroSql) + QLatin1Char(',');
    }
    case u'N':
        return numero(valor) + QLatin1Char(',');
    default:
        return QString();
    }
}

QString MontaSQLIn(const QString& Campo, const QString& Lista, const QString& Operador, int Quantidade, bool Aspas) {
    if (rtl::Trim(Lista).isEmpty()) {
        return QString();
    }
    // Items are split on commas and are not trimmed. With Aspas all single quotes are removed
    // before each item is wrapped in quotes.
    QStringList valores = (Aspas ? semAspas(Lista) : Lista).split(QLatin1Char(','));
    for (QString& v : valores) {
        v = Aspas ? QLatin1Char('\'') + v + QLatin1Char('\'') : numero(v);
    }
    const QString abre = QStringLiteral(" (%1 %2 (").arg(Campo, Operador);
    // A single value gives "(  (x in (5))  )" for Campo "x", Operador "in" and list "5".
    if (valores.size() == 1) {
        return QStringLiteral("( ") + abre + valores.first() + QStringLiteral(")) ") + QStringLiteral(" )");
    }
    QString texto = abre;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        texto += valores[i];
        if (i == valores.size() - 1) {
            texto += QStringLiteral(")) ");
            break;
        }
        texto += QStringLiteral(", ");
        // A group closes after every Quantidade values, while more values follow.
        if (Quantidade > 0 && (i + 1) % Quantidade == 0) {
            // With list "1,2,3" and Quantidade 2, after "2" the text is passed through
            // RemoveVirgulasExtremas and the group is closed, giving "( (x in (1, 2)) \nor (x in
            // (3))  )". Quantidade zero or less keeps one group.
            texto = RemoveVirgulasExtremas(texto) + QStringLiteral(")) \nor") + abre;
        }
    }
    return QStringLiteral("( ") + texto + QStringLiteral(" )");
}

QString MontaSQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& PFormato,
                              const QString& SeparadorRegistros, const QString& SeparadorCampos) {
    const QStringList nomes = PCampos.split(QLatin1Char(';'));
    const qsizetype n = nomes.size();
    const bool comFormato = !PFormato.isEmpty();
    const QStringList formatos = PFormato.split(QLatin1Char(';'));

    // Field names; without format letters a double quote in the name marks a text field.
    QStringList campos;
    QList<bool> texto;
    for (qsizetype i = 0; i < n; ++i) {
        QString nome = rtl::Trim(nomes[i]);
        bool ehTexto;
        if (comFormato) {
            // A field past the last format letter, or with any letter but "S", is numeric.
            ehTexto = i < formatos.size() && rtl::Trim(formatos[i]) == u"S";
        } else {
            ehTexto = nome.contains(QLatin1Char('"'));
            nome.remove(QLatin1Char('"'));
        }
        campos.append(nome);
        texto.append(ehTexto);
    }

    QList<QStringList> registros;
    for (const QString& r : separa(PLista, SeparadorRegistros)) {
        const QString registro = rtl::Trim(r);
        if (!registro.isEmpty()) {
            // Quotes are stripped from the record except in the two-field mode without formats,
            // where the values go through QuotedStr instead.
            const bool removeAspas = comFormato || n != 2;
            // separaEm pads each record to n parts, so r[0], r[1] and r[i] below always exist even
            // when a record has fewer fields.
            registros.append(separaEm(removeAspas ? semAspas(registro) : registro, SeparadorCampos, n));
        }
    }
    // Text fields are quoted; any other field must pass numero, or the whole build raises
    // EConvertError.
    auto valor = [&](qsizetype campo, const QString& v) { return texto[campo] ? rtl::QuotedStr(v) : numero(v); };

    QString sql;
    if (!comFormato && n == 2) {
        // Consecutive records of one first value share an IN list of their second values (at most 951).
        QString primeiro;
        qsizetype naLista = 0;
        bool aberta = false;
        for (const QStringList& r : registros) {
            const QString v1 = valor(0, r[0]);
            const QString v2 = valor(1, r[1]);
            // Records "1;10|1;11|2;5" with fields "a;b" and separators "|" and ";" give "(a = 1
            // and b in (10,11) or a = 2 and b in (5))". Only adjacent records share a list,
            // compared after formatting.
            if (aberta && v1 == primeiro) {
                sql += QLatin1Char(',') + v2;
                ++naLista;
            } else {
                if (aberta) {
                    sql += QStringLiteral(") or ");
                } else if (!sql.isEmpty()) {
                    sql += QStringLiteral(" or ");
                }
                sql += campos[0] + QStringLiteral(" = ") + v1 + QStringLiteral(" and ") + campos[1] +
                       QStringLiteral(" in (") + v2;
                primeiro = v1;
                naLista = 1;
                aberta = true;
            }
            // A full list is closed here, so the next record starts a new term joined by " or ",
            // even when its first value is the same.
            if (naLista == 951) {
                sql += QLatin1Char(')');
                aberta = false;
            }
        }
        if (aberta) {
            sql += QLatin1Char(')');
        }
    } else {
        QStringList termos;
        for (const QStringList& r : registros) {
            QStringList partes;
            for (qsizetype i = 0; i < n; ++i) {
                partes.append(campos[i] + QStringLiteral(" = ") + valor(i, r[i]));
            }
            termos.append(partes.join(QStringLiteral(" and ")));
        }
        // With no records, which includes an empty PLista, the result is "()".
        sql = termos.join(QStringLiteral(" or "));
    }
    return QLatin1Char('(') + sql + QLatin1Char(')');
}

QString MontaSQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                               const QString& PCampoRevenda, int Opcao) {
    // A blank list becomes the single pair "0.0".
    const QString lista = rtl::Trim(PListaEmpresas).isEmpty() ? QStringLiteral("0.0") : PListaEmpresas;
    // With at most one dot there is at most one pair, so option 2 falls back to option 0's single
    // term.
    if (lista.count(QLatin1Char('.')) <= 1 && Opcao == 2) {
        Opcao = 0;
    }
    QStringList empresas;
    QStringList revendas;
    for (const QString& par : lista.split(QLatin1Char(','))) {
        const qsizetype ponto = par.indexOf(QLatin1Char('.'));
        empresas.append(numero(ponto < 0 ? par : par.left(ponto)));
        // A pair without a dot gives an empty dealer, which numero rejects. Both parts are checked
        // for every option.
        revendas.append(numero(ponto < 0 ? QString() : par.mid(ponto + 1)));
    }
    switch (Opcao) {
    case 0: {
        QStringList termos;
        for (qsizetype i = 0; i < empresas.size(); ++i) {
            termos.append(
                QStringLiteral("(%1 = %2 and %3 = %4)").arg(PCampoEmpresa, empresas[i], PCampoRevenda, revendas[i]));
        }
        return termos.join(QStringLiteral(" or "));
    }
    case 1:
        // The dealers are validated above but not used here.
        return PCampoEmpresa + QStringLiteral(" in (") + empresas.join(QLatin1Char(',')) + QLatin1Char(')');
    case 2: {
        // A term per run of one company, and a new one after every 900 pairs.
        QString termos;
        for (qsizetype i = 0; i < empresas.size(); ++i) {
            // A new term starts when the company changes, and also every 900 pairs counted from
            // the list's start. "1.1,1.2,2.3" with fields e and r gives "((e = 1 and r in (1,2))
            // or (e = 2 and r in (3)))".
            if (i == 0 || empresas[i] != empresas[i - 1] || i % 900 == 0) {
                termos += (i == 0 ? QStringLiteral("(") : QStringLiteral(")) or (")) + PCampoEmpresa +
                          QStringLiteral(" = ") + empresas[i] + QStringLiteral(" and ") + PCampoRevenda +
                          QStringLiteral(" in (") + revendas[i];
            } else {
                termos += QLatin1Char(',') + revendas[i];
            }
        }
        return QLatin1Char('(') + termos + QStringLiteral(")))");
    }
    default:
        return QString();
    }
}

QString MontaSQLChaves(const QStringList& Colunas, const QString& Lista) {
    QStringList itens;
    for (const QString& item : itensCommaText(Lista)) {
        QStringList partes;
        QString resto = item;
        for (qsizetype i = 0; i < Colunas.size(); ++i) {
            const qsizetype ponto = resto.indexOf(QLatin1Char('.'));
            QString valor;
            // The last column takes all that remains, dots included. A key with fewer parts than
            // columns leaves empty values, which numero rejects.
            if (i == Colunas.size() - 1 || ponto < 0) {
                valor = resto;
                resto.clear();
            } else {
                valor = resto.left(ponto);
                resto = resto.mid(ponto + 1);
            }
            partes.append(Colunas[i] + QStringLiteral(" = ") + numero(valor));
        }
        itens.append(partes.join(QStringLiteral(" and ")));
    }
    // Columns {a, b} and "1.10,2.20" give "((a = 1 and b = 10 ) or ( a = 2 and b = 20))". An empty
    // list gives "(())".
    return QStringLiteral("((") + itens.join(QStringLiteral(" ) or ( ")) + QStringLiteral("))");
}
