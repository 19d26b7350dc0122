/*
 * Sets up and tears down a session on a test database with a scratch folder, seeds the base
 * scenario and collects the messages sent to the callback as JSON text. It also gives the tests
 * their helpers: running SQL, loading scenario files, reading a column of a query as text, and
 * snapshotting the financial tables as sorted one-line rows. Snapshots are checked against golden
 * files, or rewrite them when FINANCE_UPDATE_GOLDEN is "1". Other helpers make a table refuse rows
 * through a trigger, read the journal of a module library, and hook a routine into a running
 * integration at a named step.
 */
#include "tests/data/finance/fixture.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "data/general/module_libraries.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"

namespace {

// The tables of the snapshot: only the listed columns (all when none), less the left-out ones (surrogate ids and
// the database clock's time stamps).
struct TTabelaRetrato {
    const char* Tabela;
    QStringList Colunas;
    QStringList Fora;
};

// Built once; table order does not matter because Retrato sorts every line.
const QList<TTabelaRetrato>& TabelasRetrato() {
    static const QList<TTabelaRetrato> lista{
        {"FIN_TITULO", {}, {}},
        {"FIN_TITULO_PAGAMENTO", {}, {}},
        {"FIN_DEVOLUCAO", {}, {}},
        {"FIN_TITULO_ORIGEM", {}, {"ID_TITULO_ORIGEM"}},
        {"FIN_SALDO_CAIXA", {}, {}},
        {"GER_PORTARIA", {}, {}},
        {"GER_OPERACAO", {}, {}},
        {"GER_MENSAGEM", {}, {"DTA_MENSAGEM"}},
        {"CTB_LANCAMENTO", {}, {}},
        {"VEI_PAGAMENTO", {}, {}},
        {"FAT_CLIENTE",
         {"CLIENTE", "VAL_PRIMEIRA_FATURA", "DTA_PRIMEIRA_FATURA", "VAL_MAIOR_FATURA", "DTA_MAIOR_FATURA",
          "VAL_ULTIMA_FATURA", "DTA_ULTIMA_FATURA", "VAL_ULTIMA_COMPRA", "DTA_ULTIMO_MOVIMENTO"},
         {}},
        {"FAT_OPERACAO_CONDICAO", {}, {}},
        {"GER_NUMERADOR", {}, {}},
    };
    return lista;
}

// A date-time at midnight prints only the date. Doubles get four decimals with trailing zeros cut:
// 300.0 becomes "300.0000", then "300." and then "300"; a tiny negative such as -0.00001 ends as
// "-0" and becomes "0".
QString TextoValor(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return d.time() == QTime(0, 0) ? d.toString("yyyy-MM-dd") : d.toString("yyyy-MM-dd hh:mm:ss");
    }
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString("yyyy-MM-dd");
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        QString t = QString::number(v.toDouble(), 'f', 4);
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.')) t.chop(1);
        return t == "-0" ? "0" : t;
    }
    // The backslash is escaped first so the later escapes are not doubled; line breaks and '|' are
    // escaped so each row stays one line with unambiguous separators.
    QString t = dal::ValueToText(v);
    return t.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r").replace('|', "\\|");
}

QString ArquivoGolden(const QString& nome) {
    // Golden files live under the source tree, so an update run rewrites the checked-in copies.
    return QStringLiteral(TEST_SOURCE_DIR "/golden/") + nome + ".txt";
}

} // namespace

void FinanceiroFixture::SetUp() {
    // The processing date of 5 March 2016 is the base for the due dates the tests expect. The
    // callback keeps each message as JSON text and answers true. The last reads drain the three
    // journals, so a test sees only its own lines.
    SetModuleLibraryFolder(QString());
    qputenv("ZQVEICULOCOMPARTILHADO01_DADOS", pasta.path().toUtf8());
    ASSERT_TRUE(AbreSessao(db.path(), pasta.path()));
    aplicacao->SetDataProcessamento(rtl::EncodeDate(2016, 3, 5));
    aplicacao->dmConexao = conexao.get();
    callback = std::make_unique<TMessageCallback>([this](const TJSONValue& v) {
        mensagens << JSONText(v);
        return TJSONValue(true);
    });
    Semeia("base");
    Diario("ZqFinanceiro01", "Financeiro01");
    Diario("ZqIntegracaoContabil01", "IntegracaoContabil01");
    Diario("ZqVeiculoCompartilhado01", "VeiculoCompartilhado01");
}

void FinanceiroFixture::TearDown() {
    // The module goes before the session closes, and the variables are unset so the next test
    // starts from none.
    modulo.reset();
    FechaSessao();
    qunsetenv("ZQVEICULOCOMPARTILHADO01_DADOS");
    qunsetenv("ZQFINANCEIRO01_VERSOES");
    qunsetenv("ZQINTEGRACAOCONTABIL01_RECUSA");
    SetModuleLibraryFolder(QString());
}

bool FinanceiroFixture::Integra(const QString& tipoIntegracao, int fatOperacao, const QString& tipo) {
    return Modulo().IntegraFinanceiro(conexao->SQLConnection, 1, 1, fatOperacao, "INTERBASE", "N", tipoIntegracao,
                                      rtl::DateTimeToStr(aplicacao->DataProcessamento()), callback.get(), 7, tipo, "S");
}

bool FinanceiroFixture::NaChamada(const QString& tipoIntegracao, int fatOperacao,
                                  const std::function<void(TModuloAberto&)>& rotina, const QString& testaCaixaAberto) {
    TModuloAberto& m = Modulo<TModuloAberto>();
    // The hook captures the routine by reference and runs it at either step. TLimpa clears it on
    // every way out of this method, including a throw from IntegraFinanceiro, so the hook never
    // outlives the routine.
    m.Passo = [&](const QString& passo) {
        if (passo == "GeraTitulosCondicao" || passo == "CancelaIntegracaoFinanceira") rotina(m);
    };
    struct TLimpa {
        TModuloAberto& m;
        ~TLimpa() { m.Passo = nullptr; }
    } limpa{m};
    return m.IntegraFinanceiro(conexao->SQLConnection, 1, 1, fatOperacao, "INTERBASE", "N", tipoIntegracao,
                               rtl::DateTimeToStr(aplicacao->DataProcessamento()), callback.get(), 7, QString(),
                               testaCaixaAberto);
}

QStringList FinanceiroFixture::Linhas(const QString& sql) {
    // Only the first column of each row, formatted by TextoValor.
    QStringList linhas;
    for (const auto& linha : conexao->SQLConnection->Query(sql, dal::TParams()).Rows.Rows)
        linhas << TextoValor(linha.Values.value(0));
    return linhas;
}

void FinanceiroFixture::Semeia(const QString& cenario) {
    // A statement ends at a line whose trimmed text ends in ';', which is chopped before it runs.
    // Blank lines and lines starting with "--" are skipped, so a ';' inside a line does not split
    // a statement. A failing ASSERT leaves the method at that statement, and text left at the end
    // without ';' fails the seed.
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/cenarios/") + cenario + ".sql");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    QString comando;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString l = linha.trimmed();
        if (l.isEmpty() || l.startsWith("--")) continue;
        comando += (comando.isEmpty() ? "" : "\n") + linha;
        if (l.endsWith(';')) {
            comando = comando.trimmed();
            comando.chop(1);
            ASSERT_TRUE(conexao->ExecutaDML(comando)) << cenario.toStdString() << ": " << comando.toStdString() << ": "
                                                      << conexao->GetMensagemErro().toStdString();
            comando.clear();
        }
    }
    ASSERT_TRUE(comando.trimmed().isEmpty()) << cenario.toStdString() << ": statement without \";\"";
}

QStringList FinanceiroFixture::Retrato() {
    // When a table lists no columns, they come from rdb$relation_fields in position order.
    // Left-out columns are then removed. Each row becomes "TABLE|COL=value" with null columns
    // omitted, and the sort makes the database's row order irrelevant.
    QStringList linhas;
    dal::TSQLConnection* c = conexao->SQLConnection;
    for (const TTabelaRetrato& t : TabelasRetrato()) {
        QStringList colunas = t.Colunas;
        if (colunas.isEmpty()) {
            const dal::TQueryResult r =
                c->Query("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = :TABELA"
                         " order by rdb$field_position",
                         dal::NamedParams({{"TABELA", QString::fromLatin1(t.Tabela)}}));
            for (const auto& linha : r.Rows.Rows)
                colunas << linha.Values.value(0).toString();
        }
        for (const QString& fora : t.Fora)
            colunas.removeAll(fora);
        const dal::TQueryResult r = c->Query("select " + colunas.join(", ") + " from " + t.Tabela, dal::TParams());
        for (const auto& linha : r.Rows.Rows) {
            QString texto = QString::fromLatin1(t.Tabela);
            for (int i = 0; i < colunas.size(); ++i) {
                const QVariant v = linha.Values.value(i);
                if (!dal::IsNullValue(v)) texto += '|' + colunas.at(i) + '=' + TextoValor(v);
            }
            linhas << texto;
        }
    }
    linhas.sort();
    return linhas;
}

::testing::AssertionResult FinanceiroFixture::ConfereRetrato(const QString& golden) {
    return ConfereGolden(golden, Retrato(), true);
}

::testing::AssertionResult FinanceiroFixture::ConfereGolden(const QString& golden, QStringList atual, bool ordenadas) {
    // With FINANCE_UPDATE_GOLDEN=1 the file is rewritten and the check passes. Otherwise blank
    // lines of the file are dropped, both sides may be sorted, missing lines print with "-" and
    // extra ones with "+". Equal sets with unequal lists mean a difference in order or in how
    // often a line repeats.
    QFile f(ArquivoGolden(golden));
    if (qEnvironmentVariable("FINANCE_UPDATE_GOLDEN") == "1") {
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << f.fileName().toStdString();
        f.write((atual.join('\n') + '\n').toUtf8());
        return ::testing::AssertionSuccess();
    }
    if (!f.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "missing " << f.fileName().toStdString();
    QStringList esperado = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    if (ordenadas) {
        esperado.sort();
        atual.sort();
    }
    if (esperado == atual) return ::testing::AssertionSuccess();
    const QSet<QString> a(atual.begin(), atual.end()), e(esperado.begin(), esperado.end());
    auto falha = ::testing::AssertionFailure();
    falha << "lines differ from " << f.fileName().toStdString() << ":\n";
    for (const QString& l : esperado)
        if (!a.contains(l)) falha << "- " << l.toStdString() << "\n";
    for (const QString& l : atual)
        if (!e.contains(l)) falha << "+ " << l.toStdString() << "\n";
    if (a == e) falha << "(the same lines in another order)\n";
    return falha;
}

void FinanceiroFixture::InjetaFalha(const QString& tabela, const QString& condicao) {
    // A before insert or update trigger named after the table raises whenever the condition holds
    // for the new row; "create or alter" lets a later call replace it.
    Executa({"create or alter exception TST_FALHA_INJETADA 'Falha injetada pelo teste'",
             QString("create or alter trigger TST_FALHA_%1 for %1 active before insert or update position 0 as "
                     "begin if (%2) then exception TST_FALHA_INJETADA; end")
                 .arg(tabela, condicao)});
}

QStringList FinanceiroFixture::Diario(const QString& biblioteca, const QString& sufixo, bool limpa) {
    QStringList linhas;
    // Binds DLL_Diario plus the suffix in the named library and passes limpa along with the list
    // to fill.
    ModuleLibrary(biblioteca, sufixo)->Bind<void(QStringList&, bool)>("DLL_Diario" + sufixo)(linhas, limpa);
    return linhas;
}
