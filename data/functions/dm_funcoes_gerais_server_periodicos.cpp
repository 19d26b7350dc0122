// Workshop periodic services: the rebuild of the revision schedule of one chassis or of a scope of vehicles,
// the revision counts of a vehicle, the odometer check against its last work order and the link of work-order
// contacts to revision types. The statements come from TSqlPeriodicos; queries run on the module's work data sets
// bound to the caller's connection, the corrections of one row through the DML runner.
#include <cmath>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/functions/periodicos_sql.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"
#include "utilities/icms_retido.h"

using namespace dal;

namespace {

QString BancoDaSessao() {
    return Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
}

rtl::TDateTime DataProcessamentoSessao() {
    return Aplicacao ? Aplicacao->DataProcessamento() : rtl::Date();
}

const QString kErro = QStringLiteral("mtError");

} // namespace

// A work data set of the module on the caller's connection for one operation; its own connection comes back after.
class TdmFuncoesGeraisServer::TConsultaNaConexao {
public:
    TConsultaNaConexao(TdmFuncoesGeraisServer& modulo, const char* nome, TSQLConnection* conexao)
        : sds_(modulo.FindComponentAs<TSQLDataSet>(QLatin1String(nome))), anterior_(sds_->SQLConnection()) {
        sds_->Close();
        sds_->SetSQLConnection(conexao);
    }
    ~TConsultaNaConexao() {
        sds_->Close();
        sds_->SetSQLConnection(anterior_);
    }
    TConsultaNaConexao(const TConsultaNaConexao&) = delete;
    TConsultaNaConexao& operator=(const TConsultaNaConexao&) = delete;

    // Opens the text with the scope's values (the before-open step prepares it for the database kind).
    TSQLDataSet& Abre(const QString& texto, const TSqlPeriodicos& sql) {
        sds_->Close();
        sds_->SetCommandText(texto);
        sds_->Params().AssignValues(sql.Parametros());
        sds_->Open();
        return *sds_;
    }

private:
    TSQLDataSet* sds_;
    TSQLConnection* anterior_;
};

bool TdmFuncoesGeraisServer::ExecutaDML(TSQLConnection* tConexao, const QString& sPfComando,
                                        const QVariantList& valores, TSQLConnection::TStatementCache* preparados) {
    try {
        tConexao->ExecutePositional(sPfComando, valores, preparados);
        return true;
    } catch (const std::exception& e) {
        const auto* r = dynamic_cast<const rtl::Exception*>(&e);
        sPvMensagemErro = r ? r->Message : QString::fromUtf8(e.what());
        return false;
    }
}

int TdmFuncoesGeraisServer::CalculaKmMedia(rtl::TDateTime DtaVenda, int KmAtual) {
    return CalculaMediaMensal(KmAtual, DataProcessamentoSessao(), DtaVenda);
}

rtl::TDateTime TdmFuncoesGeraisServer::DataHoraServidor() {
    TdmGeralServer* geral = dmGeralServer ? dmGeralServer : dmGeral ? dmGeral->dmGeralServer : nullptr;
    if (!geral) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    return rtl::StrToDateTime(geral->DataHoraBD(true, true));
}

// --- the rebuild of the schedule ------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::CalculaPeriodicos(TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual,
                                               TDBXCallback* cbPfMensagem, bool pGeral, const QString& pMarca,
                                               const QString& pFamilia, const QString& pModelo,
                                               const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                                               bool pAtualizarDataRealizados) {
    Q_UNUSED(pGeral); // kept in the signature; it never changed the rebuild
    ui::ProcessMessages();
    ui::BusyCursor ocupado;
    // A table number that is not a whole number stops here, before any statement.
    const TSqlPeriodicos sql(BancoDaSessao(), {pChassi, pMarca, pFamilia, pModelo, pCodigoTabelaPeriodico});
    ExecutaPeriodicos(Conexao, sql, pKM_Atual, cbPfMensagem, pRecalcularRealizados, pAtualizarDataRealizados);
    if (pChassi.isEmpty())
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtInformation"),
                      QStringLiteral("Atualização Efetuada com Sucesso."));
}

void TdmFuncoesGeraisServer::ExecutaPeriodicos(TSQLConnection* Conexao, const TSqlPeriodicos& sql, int pKM_Atual,
                                               TDBXCallback* cbPfMensagem, bool pRecalcularRealizados,
                                               bool pAtualizarDataRealizados) {
    const TParams valores = sql.Parametros();
    const auto executa = [&](const QString& texto) { Conexao->Execute(texto, valores); };
    TConsultaNaConexao aux(*this, "sdsAux", Conexao);

    RunInTransaction(Conexao, [&] {
        // Prepared once per run, freed before the commit.
        TSQLConnection::TStatementCache preparados(Conexao);
        auto* cache = sql.Vinculado() ? &preparados : nullptr;
        const auto linha = [&](const TComandoPeriodicos& c) { return ExecutaDML(Conexao, c.Texto, c.Valores, cache); };

        // 2. The new reading and the monthly average it gives.
        if (pKM_Atual > 0) {
            TSQLDataSet& venda = aux.Abre(sql.DataVenda(), sql);
            const rtl::TDateTime dataVenda =
                venda.Eof() || venda.Fields()[0]->IsNull() ? 0 : venda.Fields()[0]->AsDateTime();
            const rtl::TDateTime agora = DataHoraServidor();
            executa(sql.NovaLeitura(CalculaKmMedia(dataVenda, pKM_Atual), pKM_Atual, agora));
        }
        // 3 to 5. The rows the rebuild makes again.
        executa(sql.ExcluiPendentesSemContato());
        executa(sql.ExcluiItensInaplicaveis());
        if (pRecalcularRealizados) {
            executa(sql.ExcluiRealizados());
            executa(sql.LimpaUltimaRevisao());
        }
        // 6. The missing rows; without them the vehicles would lose what step 3 deleted, so the run ends here.
        try {
            executa(sql.InserePendentes());
        } catch (const rtl::Exception& e) {
            EnviaMensagem(cbPfMensagem, kErro,
                          QStringLiteral("Erro ao gravar o Serviço Periódico\r\nErro ocorrido: \r\n") + e.Message);
            rtl::Abort();
        }
        // 7. The kilometres of pending rows follow their item.
        {
            TSQLDataSet& ds = aux.Abre(sql.PendentesComKmDiferente(), sql);
            TField* chassi = ds.FieldByName(QStringLiteral("CHASSI"));
            TField* km = ds.FieldByName(QStringLiteral("KM"));
            TField* tipo = ds.FieldByName(QStringLiteral("TIPO_REVISAO_SERVICO"));
            for (; !ds.Eof(); ds.Next())
                if (!linha(sql.AtualizaKm(chassi->Value(), tipo->Value(), km->Value())))
                    EnviaMensagem(cbPfMensagem, kErro,
                                  QStringLiteral("Erro na atualização de tipo de revisão.\r- CHASSI: ") +
                                      chassi->AsString() + QStringLiteral("\r- KM: ") + km->AsString());
        }
        // 8. Revisions realised by work orders.
        {
            TSQLDataSet& ds = aux.Abre(sql.RevisoesRealizadas(), sql);
            const auto campo = [&ds](const char* nome) { return ds.FieldByName(QLatin1String(nome)); };
            TField *empresa = campo("EMPRESA"), *revenda = campo("REVENDA"), *contato = campo("CONTATO"),
                   *tipo = campo("TIPO_REVISAO_SERVICO"), *chassi = campo("CHASSI"), *emissao = campo("DTA_EMISSAO"),
                   *kmRevisao = campo("KM_REVISAO"), *meses = campo("QTD_MESES"), *km = campo("KM"),
                   *reseta = campo("REVISAO_RESETA_DATA");
            for (; !ds.Eof(); ds.Next()) {
                const bool resetaData = reseta->AsString() == QLatin1String("S");
                if (!linha(sql.MarcaRealizada(empresa->Value(), revenda->Value(), contato->Value(), chassi->Value(),
                                              tipo->Value(), resetaData, emissao->AsDateTime(), kmRevisao->Value())))
                    EnviaMensagem(cbPfMensagem, kErro,
                                  QStringLiteral("Erro na atualização de contato.\r- CHASSI: ") + chassi->AsString() +
                                      QStringLiteral("\r- TIPO REVISAO: ") + tipo->AsString());
                // A kilometre-only item has no month count to move the last revision towards.
                if (!resetaData || meses->IsNull()) continue;
                if (!linha(sql.AtualizaUltimaRevisao(chassi->Value(), kmRevisao->AsInteger() - km->AsInteger(),
                                                     emissao->AsDateTime(), meses->Value())))
                    EnviaMensagem(cbPfMensagem, kErro,
                                  QStringLiteral("Erro na atualização da km da última revisão: \r- CHASSI: ") +
                                      chassi->AsString());
            }
        }
        // 9 and 10. Due dates by time.
        executa(sql.DatasDesdeUltimaRevisao());
        executa(sql.DatasDesdeVenda());
        // 11. Kilometres after a restarting revision.
        {
            TSQLDataSet& ds = aux.Abre(sql.KmAposRevisao(), sql);
            TField* chassi = ds.FieldByName(QStringLiteral("CHASSI"));
            TField* tipo = ds.FieldByName(QStringLiteral("TIPO_REVISAO_SERVICO"));
            TField* novaKm = ds.FieldByName(QStringLiteral("NOVA_KM"));
            for (; !ds.Eof(); ds.Next())
                if (!linha(sql.AtualizaKm(chassi->Value(), tipo->Value(), novaKm->Value())))
                    EnviaMensagem(cbPfMensagem, kErro,
                                  QStringLiteral("Erro na atualização de quilometragem.\r- CHASSI: ") +
                                      chassi->AsString() + QStringLiteral("\r- TIPO REVISAO: ") + tipo->AsString());
        }
        // 12 and 13. Due dates by kilometres.
        executa(sql.DatasPelaKm(pAtualizarDataRealizados));
        executa(sql.DatasSoKm());
        // 14. Followed by kilometres or by time.
        executa(sql.Classifica(true));
        executa(sql.Classifica(false));
    });
}

// --- revision contacts, counts and the odometer check ---------------------------------------------------------

void TdmFuncoesGeraisServer::AtualizaTipoRevisaoContatos(TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico,
                                                         TDBXCallback* cbPfMensagem) {
    // The table is required here: an empty text is refused like any other that is not a whole number.
    const int tabela = rtl::StrToInt(pCodigoTabelaPeriodico);
    ui::ProcessMessages();
    ui::BusyCursor ocupado;
    const TSqlPeriodicos sql(BancoDaSessao(), {});
    TConsultaNaConexao aux(*this, "sdsAux", Conexao);
    RunInTransaction(Conexao, [&] {
        TSQLConnection::TStatementCache preparados(Conexao);
        auto* cache = sql.Vinculado() ? &preparados : nullptr;
        TSQLDataSet& ds = aux.Abre(sql.ContatosDaTabela(tabela), sql);
        const auto campo = [&ds](const char* nome) { return ds.FieldByName(QLatin1String(nome)); };
        TField *empresa = campo("EMPRESA"), *revenda = campo("REVENDA"), *contato = campo("CONTATO"),
               *tipo = campo("TIPO_REVISAO_SERVICO"), *chassi = campo("CHASSI");
        for (; !ds.Eof(); ds.Next()) {
            const TComandoPeriodicos comandos[] = {
                sql.AtualizaTipoContato(empresa->Value(), revenda->Value(), contato->Value(), tipo->Value()),
                sql.VinculaContato(empresa->Value(), revenda->Value(), contato->Value(), chassi->Value(),
                                   tipo->Value())};
            for (const TComandoPeriodicos& c : comandos)
                if (!ExecutaDML(Conexao, c.Texto, c.Valores, cache))
                    EnviaMensagem(cbPfMensagem, kErro,
                                  QStringLiteral("Erro na atualização de contato.\r- CHASSI: ") + chassi->AsString() +
                                      QStringLiteral("\r- TIPO REVISAO: ") + tipo->AsString());
        }
    });
}

int TdmFuncoesGeraisServer::BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, int Empresa,
                                             const QString& DataProcessamento, int& TotalRevisoes) {
    Q_UNUSED(Empresa); // the counts are the chassis's wherever it is followed
    // The months are counted up to the session's processing date; the text given must still read as a date.
    rtl::StrToDateTime(DataProcessamento);
    TotalRevisoes = 0;
    TEscopoPeriodicos escopo;
    escopo.Chassi = Chassi;
    const TSqlPeriodicos sql(BancoDaSessao(), escopo);
    TConsultaNaConexao classificacao(*this, "sdsAuxClassificacao", Conexao);

    TSQLDataSet& ficha = classificacao.Abre(sql.LeituraFicha(), sql);
    qint64 meses = 0, kmEstimada = 0;
    if (!ficha.Eof()) {
        TField* venda = ficha.FieldByName(QStringLiteral("DTA_PRIMEIRA_VENDA"));
        if (!venda->IsNull()) {
            // Whole months of 30.4375 days, from the difference in milliseconds.
            constexpr double kMsDia = 86400000.0;
            const double ms = std::llround(std::fabs(DataProcessamentoSessao() - venda->AsDateTime()) * kMsDia);
            meses = qint64(ms / (30.4375 * kMsDia));
        }
        kmEstimada = meses * ficha.FieldByName(QStringLiteral("KM_MEDIA"))->AsInteger();
    }
    TSQLDataSet& devidas = classificacao.Abre(sql.RevisoesDevidas(kmEstimada, meses), sql);
    TotalRevisoes = devidas.Eof() ? 0 : devidas.Fields()[0]->AsInteger();
    TSQLDataSet& feitas = classificacao.Abre(sql.RevisoesFeitas(), sql);
    return feitas.Eof() ? 0 : feitas.Fields()[0]->AsInteger();
}

bool TdmFuncoesGeraisServer::KmValida(TSQLConnection* Conexao, const QString& pChassi, int pKM,
                                      TDBXCallback* cbPfMensagem, int pNroVirada) {
    if (pChassi.isEmpty()) return false;
    TEscopoPeriodicos escopo;
    escopo.Chassi = pChassi;
    const TSqlPeriodicos sql(BancoDaSessao(), escopo);
    TConsultaNaConexao aux(*this, "sdsAux", Conexao);

    TSQLDataSet& data = aux.Abre(sql.DataUltimaOS(), sql);
    const rtl::TDateTime emissao = data.Eof() || data.Fields()[0]->IsNull() ? 0 : data.Fields()[0]->AsDateTime();
    TSQLDataSet& os = aux.Abre(sql.UltimaOS(emissao), sql);
    const auto valor = [&os](const char* nome) {
        return os.Eof() ? 0 : os.FieldByName(QLatin1String(nome))->AsInteger(); // a null reads as 0
    };
    const int revenda = valor("REVENDA"), nroOS = valor("NRO_OS"), virada = valor("NRO_VIRADA"),
              kmUltima = valor("KM_ULTIMA_OS");
    const bool valida =
        (pKM >= kmUltima && (pNroVirada >= virada || pNroVirada == -1)) || (pKM < kmUltima && pNroVirada > virada);
    if (!valida)
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtWarning"),
                      QStringLiteral("Quilometragem do veículo inferior a quilometragem da O.S. anterior. Revenda [%1] "
                                     "O.S. [%2] KM [%3][%4]")
                          .arg(revenda)
                          .arg(nroOS)
                          .arg(virada)
                          .arg(kmUltima));
    return valida;
}
