// The statements of the periodic-service schedule and of the revision services for the kinds that exist here only
// as text (Oracle, SQL Server, DB2), as a recording connection receives them, against golden files: one per kind
// and step family. A chassis run (with a reading, the filters given and ignored) and a scope run with every filter
// are recorded; the chassis and a brand hold a quote. PELMAR_UPDATE_GOLDEN=1 rewrites the files.
#include <QDir>
#include <QFile>

#include "data/general/dm_geral_server.h"
#include "tests/data/functions/golden.h"
#include "tests/data/functions/periodicos_fixture.h"

using namespace dal;

namespace {

// The step family of a statement of the rebuild, by its beginning.
QString Familia(const QString& texto) {
    static const std::pair<const char*, const char*> familias[] = {
        {"update OFI_FICHA_SEGUIMENTO set KM_MEDIA", "leitura"},
        {"delete from", "exclusoes"},
        {"update OFI_FICHA_SEGUIMENTO set DTA_ULTIMA_REVISAO = null", "exclusoes"},
        {"insert into", "insercao"},
        {"update OFI_FICHA_PERIODICOS set DTA_PREVISTA", "datas"},
        {"update OFI_FICHA_SEGUIMENTO set TIPO_PERIODICO", "classificacao"},
        {"update", "correcoes"},
    };
    for (const auto& [inicio, familia] : familias)
        if (texto.startsWith(QLatin1String(inicio), Qt::CaseInsensitive)) return familia;
    // The queries: the sale date and the clock of the reading, and those of the corrections.
    for (const char* leitura :
         {"DTA_VENDA from OFI_FICHA_SEGUIMENTO", "SYSDATE", "CURRENT TIMESTAMP", "CURRENT_TIMESTAMP"})
        if (texto.contains(QLatin1String(leitura), Qt::CaseInsensitive)) return "leitura";
    return "correcoes";
}

QString Gravado(const TRecordedStatement& s) {
    const QString& texto = s.Text;
    if (s.Values.isEmpty()) return texto;
    QStringList valores;
    for (const QVariant& v : s.Values)
        valores << v.toString();
    return texto + "  -- [" + valores.join(", ") + "]";
}

} // namespace

class Dialetos : public PeriodicosFixture {};

TEST_F(Dialetos, StatementsOfEveryStepPerKind) {
    Funcoes();
    const QDateTime emissao(QDate(2024, 6, 1), QTime(10, 0));
    for (const char* banco : {"ORACLE", "SQLSERVER", "DB2"}) {
        aplicacao->SetBancoDados(banco);
        TSQLConnection gravador;
        gravador.SetRecording(true);
        gravador.AddCannedResult("KM_ATUAL, DTA_ATUALIZACAO_KM",
                                 {{"KM_ATUAL", "DTA_ATUALIZACAO_KM", "KM_MEDIA", "DTA_PRIMEIRA_VENDA"},
                                  {{3000, emissao, 1000, QDateTime(QDate(2023, 5, 12), {})}}});
        gravador.AddCannedResult("DTA_VENDA from OFI_FICHA_SEGUIMENTO",
                                 {{"DTA_VENDA"}, {{QDateTime(QDate(2024, 1, 10), {})}}});
        gravador.AddCannedResult("ITENS.KM, ITENS.TIPO_REVISAO_SERVICO from",
                                 {{"CHASSI", "KM", "TIPO_REVISAO_SERVICO"}, {{"CH'Q", 10000, 1}}});
        gravador.AddCannedResult("TAB.REVISAO_RESETA_DATA from",
                                 {{"EMPRESA", "REVENDA", "CONTATO", "TIPO_REVISAO_SERVICO", "CHASSI", "DTA_EMISSAO",
                                   "KM_REVISAO", "QTD_MESES", "KM", "REVISAO_RESETA_DATA"},
                                  {{1, 1, 500, 1, "CH'Q", emissao, 10500, 12, 10000, "S"},
                                   {1, 1, 501, 3, "CH'Q", emissao, 30100, 36, 30000, "N"}}});
        gravador.AddCannedResult("as NOVA_KM", {{"CHASSI", "TIPO_REVISAO_SERVICO", "NOVA_KM"}, {{"CH'Q", 2, 20500}}});
        gravador.AddCannedResult("max(OS.DTA_EMISSAO)", {{"DTA"}, {{emissao}}});
        gravador.AddCannedResult(
            "OFO.EMPRESA, OFO.REVENDA",
            {{"EMPRESA", "REVENDA", "CONTATO", "TIPO_REVISAO_SERVICO", "CHASSI"}, {{1, 1, 700, 4, "CH'Q"}}});
        // The database's clock of the reading.
        for (const char* relogio : {"SYSDATE", "CURRENT TIMESTAMP", "CURRENT_TIMESTAMP"})
            gravador.AddCannedResult(relogio, {{"AGORA"}, {{QDateTime(QDate(2024, 6, 15), QTime(9, 30))}}});
        gravador.Open();
        TdmGeralServer geral(nullptr, &gravador);
        TdmFuncoesGeraisServer servidor(nullptr, &gravador);
        servidor.dmGeralServer = &geral;

        servidor.CalculaPeriodicos(&gravador, "CH'Q", 3000, nullptr, false, "IGNORADA", "", "", "99", true, false);
        const QList<TRecordedStatement> chassi = gravador.RecordedStatements();
        gravador.ClearRecorded();
        servidor.CalculaPeriodicos(&gravador, "", 0, nullptr, false, "MAR'CA", "FAMILIA UM", "MOD1", "10", false, true);
        const QList<TRecordedStatement> escopo = gravador.RecordedStatements();
        gravador.ClearRecorded();

        QMap<QString, QStringList> familias;
        for (const auto& [titulo, comandos] :
             {std::pair{"-- chassis run", &chassi}, std::pair{"-- scope run", &escopo}}) {
            for (const char* f : {"leitura", "exclusoes", "insercao", "correcoes", "datas", "classificacao"})
                familias[f] << titulo;
            for (const TRecordedStatement& s : *comandos)
                familias[Familia(s.Text)] << Gravado(s);
        }

        servidor.AtualizaTipoRevisaoContatos(&gravador, "10", nullptr);
        int total = 0;
        servidor.BuscaNroRevisoes(&gravador, "CH'Q", 1, "15/06/2024", total);
        EXPECT_EQ(total, 0);
        EXPECT_TRUE(servidor.KmValida(&gravador, "CH'Q", 100, nullptr, -1)); // the last order reads as none
        for (const TRecordedStatement& s : gravador.RecordedStatements())
            familias["revisoes"] << Gravado(s);

        for (auto it = familias.begin(); it != familias.end(); ++it)
            EXPECT_TRUE(Confere(QString("periodicos_%1_%2").arg(it.key(), QString(banco).toLower()), it.value()));
    }
    aplicacao->SetBancoDados("INTERBASE");
}
