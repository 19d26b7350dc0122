// Cancelling a denied NF-e at the authority: the cancellation event with bounded retries, then, once the
// authority accepted it, the header's cancellation columns (committed on their own, so the answer is never
// lost) and the reversal of the invoice's parts stock, finance and accounting, all or nothing. A run that finds
// the invoice cancelled at the authority already completes only the steps not recorded here, so a failed run
// can be finished by running it again; two runs of one invoice at the same time do each step once, as each step
// holds the invoice's row. What cannot be done is told to a responsible user by an internal message.
#include "data/billing/dm_peca_server.h"
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_server.h"
#include "data/general/mensagem_interna.h"
#include "data/general/numeracao.h"
#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kAssunto = QStringLiteral("Erro na tentativa de cancelar NF-e.");
const QString kJustificativa = QStringLiteral("Erro na emissao de nota");
const QString kJustificativaGravada = QStringLiteral("Erro na emissao de nota de servico");
constexpr int kMenuResponsavel = 15195;
constexpr int kTentativas = 7;
constexpr int kPausaMs = 4000;
constexpr int kLarguraMensagem = 2000; // GER_MENSAGEM.MENSAGEM
constexpr int kLarguraMotivo = 255;    // FAT_MOVIMENTO_CAPA.NFE_XMOTIVO

// A failed reversal step, with the cause to tell.
class EEstorno : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

QString Texto(const TQueryResult& r, int coluna) {
    return r.Rows.Rows.isEmpty() ? QString() : r.Rows.Rows.first().Values.value(coluna).toString().trimmed();
}

TdmFuncoesGeraisServer& FuncoesGerais() {
    if (!dmFuncoesGeraisServer)
        throw rtl::Exception(QStringLiteral("O módulo de funções gerais (dmFuncoesGeraisServer) não foi criado."));
    return *dmFuncoesGeraisServer;
}

TdmGeralServer& GeralServidor() {
    if (!dmGeral || !dmGeral->dmGeralServer)
        throw rtl::Exception(QStringLiteral("O módulo geral (dmGeralServer) não foi criado."));
    return *dmGeral->dmGeralServer;
}

TdmIntegracaoFinanceiraServer& IntegracaoFinanceira() {
    if (!dmIntegracaoFinanceiraServer)
        throw rtl::Exception(
            QStringLiteral("O módulo de integração financeira (dmIntegracaoFinanceiraServer) não foi criado."));
    return *dmIntegracaoFinanceiraServer;
}

} // namespace

void TdmNotaFiscalEletronicaServer::CancelaNFeAutomatica(int PEmpresa, int PRevenda, int PNroNota, int /*PContato*/,
                                                         int PFormulario, const QString& PSerie,
                                                         const QString& PTipoTransacao, const QString& /*PTipo*/,
                                                         const QString& /*POrigem*/, QString& /*PRetorno*/,
                                                         TDBXCallback* cbPfMensagem, int pFuso) {
    TSQLConnection* conexao = sdsAux->CheckConnection();
    // A previous invoice's consultation must not decide this one.
    sPvStatusNFe.clear();

    const int usuarioDestino = [&] {
        const QVariant v = FirstValue(conexao,
                                      QStringLiteral("SELECT USUARIO FROM GER_USUARIO WHERE GRUPO = 0 "
                                                     "UNION SELECT USUARIO FROM GER_USUARIO_MENU WHERE MENU = :MENU"),
                                      {{"MENU", kMenuResponsavel}});
        return v.isNull() ? 0 : v.toInt();
    }();
    const auto gravaMensagem = [&](const QString& texto) {
        RunInTransaction(conexao, [&] {
            GravaMensagemInterna(conexao, {.Momento = rtl::ToQDateTime(rtl::Now()),
                                           .Origem = Aplicacao ? Aplicacao->Usuario() : 0,
                                           .Destino = usuarioDestino,
                                           .Assunto = kAssunto,
                                           .Mensagem = texto.left(kLarguraMensagem)});
        });
    };
    const QString naoCancelou = QStringLiteral("Não foi possivel cancelar a NF-e: ") + QString::number(PNroNota) +
                                QStringLiteral(" série: ") + PSerie;

    const TQueryResult nota = conexao->Query(
        QStringLiteral("SELECT C.NFE_CHAVE_ACESSO, C.NFE_PROTOCOLO_EMISSAO, C.NFE_SITUACAO, C.OPERACAO, "
                       "C.FATOPERACAO, C.FORMULARIO FROM FAT_MOVIMENTO_CAPA C "
                       "JOIN FAT_MOVIMENTO_NFE N "
                       "ON N.EMPRESA = C.EMPRESA AND N.REVENDA = C.REVENDA "
                       "AND N.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL AND N.SERIE_NOTA_FISCAL = C.SERIE_NOTA_FISCAL "
                       "AND N.TIPO_TRANSACAO = C.TIPO_TRANSACAO AND N.CONTADOR = C.CONTADOR "
                       "WHERE C.EMPRESA = :EMPRESA AND C.REVENDA = :REVENDA AND C.NUMERO_NOTA_FISCAL = :NOTA "
                       "AND C.SERIE_NOTA_FISCAL = :SERIE AND C.TIPO_TRANSACAO = :TIPO AND C.CONTADOR = 0"),
        NamedParams({{"EMPRESA", PEmpresa},
                     {"REVENDA", PRevenda},
                     {"NOTA", PNroNota},
                     {"SERIE", PSerie},
                     {"TIPO", PTipoTransacao}}));
    const QString chave = Texto(nota, 0);
    const QString protocoloEmissao = Texto(nota, 1);
    const QString situacao = Texto(nota, 2);
    const int operacao = Texto(nota, 3).toInt();
    const int fatOperacao = Texto(nota, 4).toInt();
    const int formularioNota = Texto(nota, 5).toInt();
    const int formulario = formularioNota >= 1 ? formularioNota : PFormulario;

    const QVariant fatura =
        FirstValue(conexao,
                   QStringLiteral("SELECT NF_FATURA FROM GER_FORMULARIO_CAPA WHERE EMPRESA = :EMPRESA "
                                  "AND FORMULARIO = :FORMULARIO AND TIPO_FORMULARIO = 'NF'"),
                   {{"EMPRESA", PEmpresa}, {"FORMULARIO", formulario}});
    const QString nfFatura = fatura.isNull() ? QStringLiteral("N") : fatura.toString();

    static const QStringList kSituacoesSemDados = {"V", "C", "D", "E"};
    if ((chave.isEmpty() || protocoloEmissao.isEmpty()) && !kSituacoesSemDados.contains(situacao)) {
        ui::ProcessMessages();
        ui::ProcessMessages();
        gravaMensagem(QStringLiteral("Esta N.F. não possui as informações necessárias ") + kCRLF +
                      QStringLiteral("de uma nota fiscal eletrônica (número do ") + kCRLF +
                      QStringLiteral("protocolo da emissão ou número da chave de ") + kCRLF +
                      QStringLiteral("acesso) que possibilitem o seu cancelamento junto à Receita!") + naoCancelou);
        return;
    }

    const bool nfce = chave.mid(20, 2) == QLatin1String("65") && Aplicacao && Aplicacao->UsaNFCe();
    QString descricaoServico, statusServico;
    if (!FuncoesGerais().VerificaServidoNFeZubo(PEmpresa, PRevenda, descricaoServico, statusServico, false,
                                                nfce ? QStringLiteral("NFCe") : QStringLiteral("NFe")))
        return;

    const int requisicao = NumeroValido(GeralServidor().BuscaProximoNumero(1, 1, QStringLiteral("FAT_REQUISICAO_NFE"),
                                                                           QStringLiteral("REQUISICAO"), cbPfMensagem, 1),
                                        QStringLiteral("FAT_REQUISICAO_NFE"), QStringLiteral("REQUISICAO"));
    QString xmlResposta, motivo;
    QString protocoloCancel = protocoloEmissao;
    int status = 0;
    if (!chave.isEmpty()) {
        ui::BusyCursor ampulheta;
        ui::ProcessMessages();
        QString statusConsulta, protocolo, processamento;
        FuncoesGerais().ConsultaNfe(chave, statusConsulta, motivo, protocolo, processamento, cbPfMensagem,
                                    requisicao);
        sPvStatusNFe = statusConsulta;
        if (!protocolo.isEmpty()) protocoloCancel = protocolo;
    }
    // Cancelled at the authority already (by an earlier run whose steps here did not all happen, say): no event
    // is sent again, and only what is missing here is completed below.
    if (sPvStatusNFe == QLatin1String("101")) {
        status = 101;
    } else {
        motivo.clear();
        protocoloCancel = protocoloEmissao;
        for (int tentativa = 1;; ++tentativa) {
            os::Sleep(kPausaMs);
            ui::ProcessMessages();
            const bool ok = FuncoesGerais().CancelaNFe(PEmpresa, PRevenda, chave, protocoloEmissao, kJustificativa,
                                                       QString(), QString(), double(requisicao), motivo,
                                                       protocoloCancel, status, xmlResposta, pFuso);
            if (ok && (status == 101 || status == 135)) break;
            if (tentativa >= kTentativas) {
                gravaMensagem(naoCancelou);
                return;
            }
        }
    }

    // What this invoice has of the cancellation already: the authority's answer in the header, and the three
    // reversals (the stock reversal marks the invoice cancelled, in the one transaction of all three). Each
    // missing step is done once. Each step first takes the invoice's header row with a lock (writing it onto
    // itself: the driver gives no rows for a SELECT ... WITH LOCK) and reads what is recorded only then, in
    // its own transaction: a run of the same invoice at the same time waits there (or meets a conflict and
    // starts the step again) and finds the step done, so nothing is written or reversed twice.
    const auto chaveNota = [&] {
        return NamedParams({{"EMPRESA", PEmpresa},
                            {"REVENDA", PRevenda},
                            {"NOTA", PNroNota},
                            {"SERIE", PSerie},
                            {"TIPO", PTipoTransacao}});
    };
    const QString ondeNota = QStringLiteral(" WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA AND NUMERO_NOTA_FISCAL = "
                                            ":NOTA AND SERIE_NOTA_FISCAL = :SERIE AND TIPO_TRANSACAO = :TIPO AND "
                                            "CONTADOR = 0");
    struct TRegistrado {
        bool cabecalho = false, estornada = false;
    };
    const auto travaNota = [&] {
        conexao->Execute(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET STATUS = STATUS") + ondeNota, chaveNota());
        const TQueryResult r =
            conexao->Query(QStringLiteral("SELECT CSTAT, STATUS FROM FAT_MOVIMENTO_CAPA") + ondeNota, chaveNota());
        const int cstat = Texto(r, 0).toInt();
        return TRegistrado{cstat == 101 || cstat == 135, Texto(r, 1) == QLatin1String("C")};
    };
    // A step that meets another run's change of the same row starts again, in a new transaction.
    constexpr int kTentativasPasso = 10;
    const auto passo = [&](auto&& trabalho) {
        RetryOnConflict([&] { RunInTransaction(conexao, [&] { trabalho(travaNota()); }); }, kTentativasPasso);
    };

    // The authority's answer first, on its own: it is never lost, whatever the reversals do.
    try {
        passo([&](const TRegistrado& registrado) {
            if (registrado.cabecalho) return;
            conexao->Execute(
                QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET NFE_PROTOCOLO_CANCEL = :PROTOCOLO, "
                               "NFE_JUSTIFICA_CANCEL = :JUSTIFICA, CSTAT = :CSTAT, NFE_XMOTIVO = :MOTIVO, "
                               "INTEGRACAO_LIVRO_FISCAL = 'S', INTEGRA_SPED_PIS_COFINS = 'S'") +
                    ondeNota,
                NamedParams({{"PROTOCOLO", protocoloCancel},
                             {"JUSTIFICA", kJustificativaGravada},
                             {"CSTAT", status},
                             {"MOTIVO", motivo.left(kLarguraMotivo)},
                             {"EMPRESA", PEmpresa},
                             {"REVENDA", PRevenda},
                             {"NOTA", PNroNota},
                             {"SERIE", PSerie},
                             {"TIPO", PTipoTransacao}}));
        });
    } catch (const std::exception& e) {
        gravaMensagem(naoCancelou + QStringLiteral(" - ") + QString::fromUtf8(e.what()));
        return;
    }

    // The three reversals, all or nothing on the module's connection (the services called join it).
    try {
        passo([&](const TRegistrado& registrado) {
            if (registrado.estornada) return;
            const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
            const QString dataProcessamento = Aplicacao ? rtl::DateToStr(Aplicacao->DataProcessamento()) : QString();
            TdmPecaServer* peca = PecaServer();
            if (peca->MovimentaEstoqueNota(conexao, PEmpresa, PRevenda, PNroNota, PSerie, PTipoTransacao, 0, banco,
                                           QStringLiteral("C"), dataProcessamento, cbPfMensagem,
                                           QStringLiteral("null")) != 0)
                throw EEstorno(QStringLiteral("estoque: ") + peca->sPvMensagemErro);
            if (!IntegracaoFinanceira().IntegraFinanceiro(conexao, PEmpresa, PRevenda, fatOperacao, banco, nfFatura,
                                                          QStringLiteral("C"), dataProcessamento, cbPfMensagem, -1,
                                                          QString(), QString()))
                throw EEstorno(QStringLiteral("a integração financeira não foi desfeita."));
            // Reversed for the invoice's company and dealer, whichever dealer the session is on.
            if (!IntegraContabilidade(QStringLiteral("C"), conexao, Aplicacao ? Aplicacao->Usuario() : 0, PEmpresa,
                                      PRevenda, operacao, cbPfMensagem, PNroNota, 0, 0, false, false))
                throw EEstorno(QStringLiteral("a contabilidade não foi estornada."));
        });
    } catch (const std::exception& e) {
        gravaMensagem(QStringLiteral("A NF-e ") + QString::number(PNroNota) + QStringLiteral(" série: ") + PSerie +
                      QStringLiteral(" foi cancelada na Receita, mas o estorno de estoque, financeiro e "
                                     "contabilidade falhou: ") +
                      QString::fromUtf8(e.what()));
    }
}
