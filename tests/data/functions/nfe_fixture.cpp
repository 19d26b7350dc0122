/*
 * Prepares the NF-e tests: it starts the simulator, makes a key file, inserts two states with
 * their web-service rows and one dealer row pointing at them, and tears these down in reverse
 * order. The helpers build the same fake addresses and 44-digit keys the rows use. They parse the
 * simulator's call journal into argument maps and mark keys as authorised in the simulator's
 * authority state, so tests can compare what was sent with what they expect.
 */
#include "tests/data/functions/nfe_fixture.h"

#include <QFile>

#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace {

// Each service gives a production and a homologation column in every state's row.
const char* const kServicos[] = {"NFERECEPCAO",          "NFERETRECEPCAO",   "NFECANCELAMENTO", "NFEINUTILIZACAO",
                                 "NFECONSULTAPROTOCOLO", "NFESTATUSSERVICO", "NFEEVENTO",       "CARTA_CORRECAO",
                                 "MANIFESTO_DEST",       "DISTRIBUICAO_NFE"};

QString EnderecoDe(const QString& uf, const QString& ambiente, const QString& servico) {
    return QStringLiteral("https://%1.%2/%3").arg(uf.toLower(), ambiente, servico.toLower());
}

// The row of GER_NFE_WEBSERVICE of a state: every address, its version and synchrony.
QString Webservice(const QString& uf, const QString& versao, const QString& sincronia) {
    QStringList colunas{QStringLiteral("WS_UF"), QStringLiteral("VERSAO"), QStringLiteral("TIPO_SINCRONIA")};
    QStringList valores{rtl::QuotedStr(uf), rtl::QuotedStr(versao), rtl::QuotedStr(sincronia)};
    // Both lists grow together, one PRO_ and one HOM_ column per service, so the insert's columns
    // and values stay paired.
    for (const char* s : kServicos)
        for (const QString ambiente : {QStringLiteral("pro"), QStringLiteral("hom")}) {
            colunas << ambiente.toUpper() + QLatin1Char('_') + QLatin1String(s);
            valores << rtl::QuotedStr(EnderecoDe(uf, ambiente, QLatin1String(s)));
        }
    return QStringLiteral("insert into GER_NFE_WEBSERVICE (%1) values (%2)").arg(colunas.join(','), valores.join(','));
}

} // namespace

void NfeFuncoesTest::SetUp() {
    sim.SetUp();
    FuncoesFixture::SetUp();
    // The key file is exported in PELMAR_KEY_FILE and generated before the dealer row stores
    // Cript(senha).
    const QString chave = Arquivo(QStringLiteral("pelmar.key"));
    qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
    GeraArquivoChaveCript(chave);
    senha = bridgetest::CertificadoTeste().senha;
    aplicacao->SetCNPJ(QStringLiteral("98765432000198"));
    aplicacao->SetUFRevenda(QStringLiteral("SP"));
    aplicacao->dmConexao = conexao.get();
    // SP (code 35) is the dealer's normal state and RS (43) its contingency; answers go to
    // emitidas/nfe in the test folder, and USA_NFCE starts as 'N'.
    Executa({QStringLiteral("insert into GER_ESTADO (UF, COD_UF, NOME, ORGAO_RECEPCAO_EVENTO_NFE)"
                            " values ('SP', 35, 'Sao Paulo', '35')"),
             QStringLiteral("insert into GER_ESTADO (UF, COD_UF, NOME, ORGAO_RECEPCAO_EVENTO_NFE)"
                            " values ('RS', 43, 'Rio Grande do Sul', '43')"),
             Webservice(QStringLiteral("SP"), QStringLiteral("3.10"), QStringLiteral("1")),
             Webservice(QStringLiteral("RS"), QStringLiteral("4.00"), QStringLiteral("0")),
             QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF, NFE_UF_NORMAL, NFE_UF_CONTINGENCIA,"
                            " NFE_TIPO_CONTINGENCIA, NFE_TIPO_SVC, TIPO_UTILIZACAO_NFE, WS_INTEGRACAO_NFE,"
                            " PATH_SCHEMA_NFE, WS_RECEPCAO_DPEC_HOM, WS_RECEPCAO_DPEC_PRO, NFE_AMBIENTE,"
                            " PATH_CERTIFICADO, PASSWORD_CERTIFICADO, NFE_CERTIFICADO, PASTA_NFE_EMITIDA, USA_NFCE,"
                            " NFCE_ENDERECO, DIR_ARQUIVOS_TXT, DOWNLOAD_RAIZ_CNPJ) values (1, 1, '98765432000198',"
                            " 'SP', 'SP', 'RS', 'S', 'SVC-RS', 1, 'https://integracao.local/nfe', '/esquemas/nfe',"
                            " 'https://dpec.hom/recepcao', 'https://dpec.pro/recepcao', 2, ") +
                 rtl::QuotedStr(bridgetest::CertificadoTeste().pfx) + QStringLiteral(", ") +
                 rtl::QuotedStr(Cript(senha)) + QStringLiteral(", '4660', ") +
                 rtl::QuotedStr(Arquivo(QStringLiteral("emitidas/nfe"))) +
                 QStringLiteral(", 'N', 'https://sivorn.local/client', '/contingencia/txt', 'N')")});
}

void NfeFuncoesTest::TearDown() {
    FuncoesFixture::TearDown();
    qunsetenv("PELMAR_KEY_FILE");
    sim.TearDown();
}

QString NfeFuncoesTest::Endereco(const QString& uf, const QString& ambiente, const QString& servico) {
    return EnderecoDe(uf, ambiente, servico);
}

// Parts of 20, 2, 12, 1 and 9 characters make 44 digits, with the emission type as the 35th.
QString NfeFuncoesTest::Chave(const QString& modelo, const QChar tipoEmissao) {
    return QStringLiteral("35240398765432000198") + modelo + QStringLiteral("001000004321") + tipoEmissao +
           QStringLiteral("100043210");
}

// Each journal line is tab-separated: the function name, then name=value pairs. Lines of other
// functions are skipped, and calls keep journal order.
QList<QHash<QString, QString>> NfeFuncoesTest::Chamadas(const QString& funcao) const {
    QList<QHash<QString, QString>> chamadas;
    for (const QString& linha : sim.Diario()) {
        QStringList partes = linha.split(QLatin1Char('\t'));
        if (partes.takeFirst() != funcao) continue;
        QHash<QString, QString> argumentos;
        for (const QString& parte : partes)
            argumentos.insert(parte.section(QLatin1Char('='), 0, 0), parte.section(QLatin1Char('='), 1));
        chamadas << argumentos;
    }
    return chamadas;
}

// Tests call this before an operation so that Chamadas then sees only that operation's calls.
void NfeFuncoesTest::LimpaDiario() const {
    QFile::remove(sim.Simulador(QStringLiteral("journal.txt")));
}

// Read, change, write back: other keys already in the simulator's state stay as they were.
void NfeFuncoesTest::Autorizada(const QString& chave, const QString& protocolo) const {
    bridgetest::json estado = sim.Sefaz();
    estado["notas"][chave.toStdString()] = {
        {"situacao", "autorizada"}, {"cStat", 100}, {"protocolo", protocolo.toStdString()}};
    sim.Sefaz(estado);
}

// A file that cannot be opened reads as empty, so checks of missing answer files compare against
// an empty array.
QByteArray NfeFuncoesTest::LeBytes(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
