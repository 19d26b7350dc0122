// Two workstations, each in a process of its own, download the NF-e documents of one dealer at the same time
// from the tax-authority simulator (DistribuicaoDFe), batch after batch.
#include <QDir>
#include <QFile>

#include "tests/shared/fixture.h"

namespace {

constexpr int kDocumentos = 30;
constexpr int kResumoA = 5, kNotaA[] = {10, 25}; // NSUs of the summary and of the complete invoice of key A
const QString kChaveA = QStringLiteral("35240311222333000181550010000123451100001238");

// A distinct key per NSU, whose invoice number is the NSU.
QString ChaveDe(int nsu) {
    return QStringLiteral("3524031122233300018155001%1110000123").arg(nsu, 9, 10, QLatin1Char('0')) + QLatin1Char('0');
}

QString Resumo(const QString& chave) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\""
               " versao=\"1.00\"><chNFe>%1</chNFe><CNPJ>11222333000181</CNPJ><xNome>Fornecedor</xNome>"
               "<IE>111222333444</IE><dhEmi>2024-03-15T10:20:30-03:00</dhEmi><tpNF>1</tpNF>"
               "<vNF>10.00</vNF><digVal>ZGln</digVal><dhRecbto>2024-03-15T10:21:00-03:00</dhRecbto>"
               "<nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>")
        .arg(chave);
}

void Grava(const QString& arquivo, const QByteArray& conteudo) {
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
    f.write(conteudo);
}

} // namespace

class NfeDownloadSharedTest : public SharedServerTest {
protected:
    void TearDown() override { qunsetenv("TARNEKZOVNFECON_DIR"); }
};

// Neither workstation stores a document twice nor moves the NSU back; each batch is stored once, whole.
TEST_F(NfeDownloadSharedTest, TwoWorkstationsNeverStoreABatchTwice) {
    const QString simulador = QDir(dir.path()).filePath(QStringLiteral("sefaz"));
    qputenv("TARNEKZOVNFECON_DIR", simulador.toLocal8Bit());
    Grava(simulador + "/sefaz.json", R"({"configuracao": {"loteDistribuicao": 2}})");
    const QByteArray nota = [] {
        QFile f(QStringLiteral(PELMAR_TEST_FIXTURES "/distribuicao/nfeProc_12345.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(nota.isEmpty());
    for (int nsu = 1; nsu <= kDocumentos; ++nsu) {
        const bool completa = nsu == kNotaA[0] || nsu == kNotaA[1];
        Grava(simulador + QStringLiteral("/distribuicao/%1.xml").arg(nsu),
              completa ? nota : Resumo(nsu == kResumoA ? kChaveA : ChaveDe(nsu)).toUtf8());
    }
    Run("insert into GER_ESTADO (UF, COD_UF) values ('SP', 35)");
    Run("insert into GER_NFE_WEBSERVICE (WS_UF, VERSAO, HOM_DISTRIBUICAO_NFE) values ('SP', '3.10',"
        " 'https://sp.hom/distribuicao_nfe')");
    Run("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF, NFE_UF_NORMAL, NFE_AMBIENTE, NFE_TIPO_CONTINGENCIA,"
        " DOWNLOAD_RAIZ_CNPJ) values (1, 1, '98765432000198', 'SP', 'SP', 2, 'N', 'N')");

    const QStringList lines = RunWorkersTogether({{"distribuicao", "60"}, {"distribuicao", "60"}});

    // Each workstation's lines end with its "137"; the NSU it saw stored never goes back.
    QStringList failures;
    int batches = 0;
    qint64 last = 0;
    for (const QString& l : lines) {
        const QStringList parts = l.split(QLatin1Char(' '));
        if (parts.size() != 2 || (parts[0] != QLatin1String("138") && parts[0] != QLatin1String("137"))) {
            failures << l;
            continue;
        }
        const qint64 nsu = parts[1].toLongLong();
        if (nsu < last) failures << QStringLiteral("NSU back from %1 to %2").arg(last).arg(nsu);
        last = parts[0] == QLatin1String("137") ? 0 : nsu;
        if (parts[0] == QLatin1String("138")) ++batches;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.mid(0, 5).join('\n').toStdString();
    EXPECT_EQ(batches, kDocumentos / 2);

    EXPECT_EQ(Value("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'ULTIMO_NSU'"),
              QString::number(kDocumentos));
    EXPECT_EQ(Value("select count(*) from FAT_NFE_DOWNLOAD"), QString::number(kDocumentos - 2));
    // Every row carries the NSU of the last entry of its key.
    EXPECT_EQ(Value("select count(*) from FAT_NFE_DOWNLOAD where NSU = NRO_DOCUMENTO"),
              QString::number(kDocumentos - 3));
    EXPECT_EQ(Value("select NSU || ' ' || NFE_DOWNLOAD from FAT_NFE_DOWNLOAD where CHAVE_NFE = '" + kChaveA + "'"),
              QStringLiteral("%1 S").arg(kNotaA[1]));
    EXPECT_EQ(Value("select count(*) from FAT_XMLNFE_RECEBIDO"), "1");
}
