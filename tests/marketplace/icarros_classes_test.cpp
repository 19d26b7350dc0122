/*
 * Checks the JSON message classes against fixed texts: golden replies are read and written back
 * unchanged, and built requests and records are compared with literal JSON. Further tests pin down
 * the writing rules for text escapes, for numbers limited to fifteen significant digits and for
 * variants by kind. They also pin down the reading rules for missing, null, case-mismatched,
 * out-of-range and date members. Malformed input must raise an rtl::Exception and leave the object
 * as it was. AsJSON's first flag turns on indentation and its second writes date-times as UTC with
 * a trailing Z.
 */
#include "marketplace/icarros_classes.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <functional>
#include <limits>

using namespace icarros;

namespace {

QString Golden(const QString& name)
{
    // Golden files are found under the source tree's golden folder, so the test does not depend on
    // the working directory; a file that cannot be opened yields an empty string, which the
    // caller's assertion turns into a named failure.
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/golden/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Trimming drops the file's trailing newline, which the compact writer does not emit, so the
    // comparison is on content only.
    return QString::fromUtf8(f.readAll()).trimmed();
}

// A factory per message class lets one case table hold replies of unrelated types behind the
// JsonMessage base.
template <class T>
std::unique_ptr<JsonMessage> Make()
{
    return std::make_unique<T>();
}

}  // namespace

// Reading a reply and writing it again gives back the exact text: member order, escapes, numbers,
// dates, variants of every kind, null references and empty lists.
TEST(IcarrosClasses, RepliesRoundTripExactly)
{
    const struct {
        const char* file;
        std::function<std::unique_ptr<JsonMessage>()> make;
    } cases[] = {
        {"TRetornoServico8Class.json", Make<TRetornoServico8Class>},
        {"TRetornoServico10Class.json", Make<TRetornoServico10Class>},
        {"TRetornoServico11Class.json", Make<TRetornoServico11Class>},
        {"TRetornoServico12Class.json", Make<TRetornoServico12Class>},
        {"TRetornoServico20Class.json", Make<TRetornoServico20Class>},
        {"TRetornoServico52Class.json", Make<TRetornoServico52Class>},
        {"TRetornoServico54Class.json", Make<TRetornoServico54Class>},
    };
    for (const auto& c : cases) {
        const QString text = Golden(QString::fromLatin1(c.file));
        // Stopping here keeps an unreadable golden file from passing as an empty round trip.
        ASSERT_FALSE(text.isEmpty()) << c.file;
        auto message = c.make();
        message->AssignFromJSON(text);
        // Compact, local-time output must match the file byte for byte, so any change in member
        // order or number formatting shows up here.
        EXPECT_EQ(message->AsJSON(false, false), text) << c.file;
    }
}

TEST(IcarrosClasses, RequestsAndRecordsAreWrittenExactly)
{
    TEnvioServico2Class cnpjOnly;
    cnpjOnly.CNPJ = QStringLiteral("12345678000195");

    // A transaction whose id was never assigned has no member id.
    TEnvioServico51ClassAlternate transaction;
    transaction.CNPJ = QStringLiteral("12345678000195");
    transaction.Transacao = std::make_unique<TTransacaoClassAlternate>();
    transaction.Transacao->client = std::make_unique<TClientClassAlternate>();
    transaction.Transacao->client->cpf = QStringLiteral("12345678909");

    // The integral price is written without a fractional part while the resale price keeps its .5.
    TAnuncioClass wholePrice;
    wholePrice.price = 35900;
    wholePrice.priceResale = 35900.5;

    TErroProcessoClass envelope;
    envelope.Erro = QString::fromUtf8("Erro ao processar serviço [Obtém Cores]: não");

    const struct {
        const JsonMessage& message;
        const char* expected;
    } cases[] = {
        {cnpjOnly, R"({"CNPJ":"12345678000195"})"},
        {transaction, R"({"CNPJ":"12345678000195","Transacao":{"client":{"cpf":"12345678909"}}})"},
        {TEnvioServico1Class(), R"({"Credenciais":null})"},
        {TAnuncioClass(),
         R"({"colorId":0,"dealerId":0,"doors":0,"equipmentsIds":[],"fuelId":0,"id":0,"km":0,"modelYear":0,)"
         R"("plate":"","price":0,"priceResale":0,"productionYear":0,"publishes":[],"text":"","trimId":0})"},
        {wholePrice,
         R"({"colorId":0,"dealerId":0,"doors":0,"equipmentsIds":[],"fuelId":0,"id":0,"km":0,"modelYear":0,)"
         R"("plate":"","price":35900,"priceResale":35900.5,"productionYear":0,"publishes":[],"text":"","trimId":0})"},
        {TStatusClass(), R"({"Codigo":0,"Descricao":"","Versao":""})"},
        {TStatusOperacao(), R"({"Versao":"","Codigo":0,"Descricao":""})"},
        {TIdentityDocumentsClass(),
         R"({"DocumentIssuer":"","DocumentIssuingDate":"1899-12-30","DocumentLocation":"","DocumentNumber":"",)"
         R"("DocumentType":""})"},
        // A new sale already holds its whole tree.
        {TOperacaoVenda(),
         R"({"CNPJ":"","Venda":{"Cliente":{"CPFCNPJ":"","TipoPessoa":"","Nome":""},"Veiculo":{"Chassi":"",)"
         R"("Marca":"","Modelo":"","Versao":"","ZeroKm":false},"Negociacao":{"DataVenda":"","NumeroNota":0,)"
         R"("ValorVenda":0,"ValorFinanciado":0},"Financeira":{"CNPJ":"","Nome":""}}})"},
        {envelope,
         R"({"Erro":"Erro ao processar servi\u00e7o [Obt\u00e9m Cores]: n\u00e3o"})"},
    };
    // Comparing std::string rather than QString makes gtest print both texts on failure.
    for (const auto& c : cases)
        EXPECT_EQ(c.message.AsJSON(false, false).toStdString(), c.expected);
}

// Each text must be written with the exact escape given and read back to the same string: control
// characters use the short forms or four lowercase hex digits, the slash and tilde stay plain, DEL
// and each non-ASCII character are escaped, and a character beyond the basic plane becomes a
// surrogate pair.
TEST(IcarrosClasses, TextEscapes)
{
    const struct {
        QString text;
        const char* json;
    } cases[] = {
        {QStringLiteral("\b\t\n\f\r"), R"(\b\t\n\f\r)"},
        {QString(QChar(0)), R"(\u0000)"},
        {QStringLiteral("\x01\x1f"), R"(\u0001\u001f)"},
        {QStringLiteral("\"\\/~"), R"(\"\\/~)"},
        {QString(QChar(0x7F)), R"(\u007f)"},
        {QString::fromUtf8("ãç€"), R"(\u00e3\u00e7\u20ac)"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), R"(\ud83d\ude00)"},
    };
    for (const auto& c : cases) {
        TErroProcessoClass out;
        out.Erro = c.text;
        const QString json = out.AsJSON();
        EXPECT_EQ(json.toStdString(), std::string(R"({"Erro":")") + c.json + "\"}");
        TErroProcessoClass in;
        in.AssignFromJSON(json);
        EXPECT_EQ(in.Erro, c.text) << c.json;
    }
}

// Values keep up to fifteen significant digits, so 0.1 + 0.2 becomes 0.3 and one third stops at
// fifteen threes; a sixteen-digit integer or a value below 0.0001 switches to an exponent with a
// capital E and no plus sign, and NaN is written as null.
TEST(IcarrosClasses, NumbersHaveAtMostFifteenDigits)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {35900.5, "35900.5"},
        {35900, "35900"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {-1.5e-7, "-1.5E-7"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonNumberText(c.value), c.text);
}

// Variants write by their kind; unassigned or foreign kinds leave the member out.
TEST(IcarrosClasses, VariantsWriteByKind)
{
    const struct {
        QVariant value;
        const char* json;
    } cases[] = {
        {QVariant(), R"({})"},
        {VariantNull(), R"({"id":null})"},
        {QVariant(7), R"({"id":7})"},
        {QVariant(qlonglong(123456789012)), R"({"id":123456789012})"},
        {QVariant::fromValue(uchar(200)), R"({"id":200})"},
        {QVariant(2.5), R"({"id":2.5})"},
        {QVariant(true), R"({"id":true})"},
        {QVariant(QStringLiteral("x")), R"({"id":"x"})"},
        {QVariant(QDateTime(QDate(2017, 3, 15), QTime(9, 30, 12, 45))), R"({"id":"2017-03-15T09:30:12.045"})"},
        {QVariant::fromValue(short(3)), R"({})"},
        {QVariant::fromValue(1.5f), R"({})"},
    };
    // A fresh record per case keeps a member set by one case from showing up in the next.
    for (const auto& c : cases) {
        TRetornoService51Ret r;
        r.id = c.value;
        // The variant's type name labels a failing case, since several cases share the same
        // output.
        EXPECT_EQ(r.AsJSON().toStdString(), c.json) << c.value.typeName();
    }
}

TEST(IcarrosClasses, ReadingRules)
{
    // Missing or null members keep the field's value: no Status stays nil, a null list stays empty.
    TRetornoServico11Class reply;
    reply.AssignFromJSON(QStringLiteral(R"({"Dealers":null})"));
    EXPECT_EQ(reply.Status, nullptr);
    EXPECT_TRUE(reply.Dealers.empty());
    // A present list replaces the field's contents, and a null element becomes a null pointer
    // rather than being dropped.
    reply.AssignFromJSON(QStringLiteral(R"({"Status":null,"Dealers":[{"id":1},null]})"));
    EXPECT_EQ(reply.Status, nullptr);
    ASSERT_EQ(reply.Dealers.size(), 2u);
    EXPECT_EQ(reply.Dealers[0]->id, 1);
    EXPECT_EQ(reply.Dealers[1], nullptr);

    TStatusClass status;
    status.Codigo = 5;
    status.Descricao = QStringLiteral("kept");
    status.AssignFromJSON(QStringLiteral(R"({"Versao":"2","codigo":9})"));  // names are case-sensitive
    EXPECT_EQ(status.Codigo, 5);
    EXPECT_EQ(status.Descricao, QStringLiteral("kept"));
    EXPECT_EQ(status.Versao, QStringLiteral("2"));
    // A number an integer field cannot hold is unconvertible: the field keeps its value.
    for (const char* texto : {R"({"Codigo":2.014e24})", R"({"Codigo":-3000000000})", R"({"Codigo":18446744073709551615})",
                              R"({"Codigo":"nan"})"})
        status.AssignFromJSON(QString::fromLatin1(texto));
    // None of the four texts (too large, below the 32-bit range, above the 64-bit range, or not a
    // number) changed the value set before.
    EXPECT_EQ(status.Codigo, 5);
    // A number given as text is still converted, and the lowest 32-bit value is accepted at the
    // boundary.
    status.AssignFromJSON(QStringLiteral(R"({"Codigo":"-2147483648"})"));
    EXPECT_EQ(status.Codigo, INT32_MIN);

    // Variants take the member's JSON kind; date texts become date-times; null leaves them unassigned.
    TRetornoService51Ret ret;
    ret.AssignFromJSON(QStringLiteral(R"({"id":null,"status":"2017-03-15","message":12})"));
    EXPECT_FALSE(ret.id.isValid());
    EXPECT_EQ(ret.status.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(ret.status.toDateTime(), QDateTime(QDate(2017, 3, 15), QTime(0, 0)));
    EXPECT_EQ(ret.message.typeId(), QMetaType::LongLong);
    // A date-shaped text for a day that does not exist stays a string, and a fractional number
    // becomes a double.
    ret.AssignFromJSON(QStringLiteral(R"({"id":"2017-02-30","status":2.5,"message":"ok"})"));
    EXPECT_EQ(ret.id, QVariant(QStringLiteral("2017-02-30")));  // not a date
    EXPECT_EQ(ret.status, QVariant(2.5));
    EXPECT_EQ(ret.message, QVariant(QStringLiteral("ok")));
}

TEST(IcarrosClasses, DateFieldsTakeRecognisedForms)
{
    const struct {
        const char* member;
        QDate expected;
    } cases[] = {
        {R"("2017-03-15")", QDate(2017, 3, 15)},
        {R"("2017-03-15T09:30:12.045")", QDate(2017, 3, 15)},
        {R"("2017-03-15T09:30")", QDate(2017, 3, 15)},
        {R"("09:30:00")", QDate(1899, 12, 30)},
        {"42809", QDate(2017, 3, 15)},
        {R"("15/03/2017")", QDate(2001, 1, 1)},  // not a date form: unchanged
        {"null", QDate(2001, 1, 1)},
    };
    // Each case starts from a known date so that rejected forms can be seen to leave it alone; a
    // time alone yields the zero day, and a bare number counts days from it, 42809 giving the same
    // day as the text cases.
    for (const auto& c : cases) {
        TIdentityDocumentsClass doc;
        doc.DocumentIssuingDate = QDate(2001, 1, 1);
        doc.AssignFromJSON(QStringLiteral(R"({"DocumentIssuingDate":%1})").arg(QLatin1String(c.member)));
        EXPECT_EQ(doc.DocumentIssuingDate, c.expected) << c.member;
    }
}

TEST(IcarrosClasses, MalformedTextRaisesAndKeepsTheObject)
{
    TStatusClass status;
    status.Codigo = 3;
    // The message must name a parse error, and Codigo keeps the value set before the call.
    try {
        status.AssignFromJSON(QStringLiteral(R"({"Codigo":1,)"));
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains(QLatin1String("parse error"))) << e.Message.toStdString();
    }
    EXPECT_EQ(status.Codigo, 3);
    // Well-formed JSON that is not an object is refused as well.
    EXPECT_THROW(status.AssignFromJSON(QStringLiteral("[1]")), rtl::Exception);
}

TEST(IcarrosClasses, IndentedAndUniversalForms)
{
    TRetornoServico11Class reply;
    reply.AssignFromJSON(Golden(QStringLiteral("TRetornoServico11Class.json")));
    const QString indented = reply.AsJSON(true, false);
    // Indented output breaks lines with CR LF and indents by two spaces; parsing both forms shows
    // they carry the same data.
    EXPECT_TRUE(indented.contains(QLatin1String("\r\n  \"Dealers\": [")));
    EXPECT_EQ(ParseJson(indented.toStdString()), ParseJson(reply.AsJSON().toStdString()));

    TRetornoService51Ret ret;
    ret.id = QDateTime(QDate(2017, 3, 15), QTime(9, 30), Qt::UTC);
    // With the universal flag a UTC date-time is written with milliseconds and a trailing Z.
    EXPECT_EQ(ret.AsJSON(false, true).toStdString(), R"({"id":"2017-03-15T09:30:00.000Z"})");
}
