// Customer contacts of the general client module: the calls that need more than a one-to-one forward (the
// message sink, the connection module's connection, the date and the routing choices as text and numbers).
#include "data/general/dm_geral.h"
#include "data/general/message_callback.h"
#include "platform/rtl/sysutils.h"

void TdmGeral::DistribuiContatos(const dal::TDataPacket& pClientes, const dal::TDataPacket& pcdsVenCliente,
                                 const QString& psLcOrigem, const QString& psLcChassi, const QString& pedtSelCampanha,
                                 const QString& plstVendedorCampanha, const QString& psLcDescricao,
                                 const QString& pDestino, const QString& pedtSelVendedorCampanha,
                                 const QString& pedtDescricaoContatoGerado, int piLcTipoRevisaoServico,
                                 int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                                 int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                                 bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                                 rtl::TDateTime pDataInicialContato, TTipoEncaminhamento pTipoEncaminhamento,
                                 TPrioridadeEncaminhamento pPrioridadeEncaminhamento,
                                 const QString& ListaDepartamentos) {
    // A date of 0 or less goes as empty text and any other date as its date text, so the time of
    // day is dropped.
    const QString data = pDataInicialContato > 0 ? rtl::DateToStr(pDataInicialContato) : QString();
    // The two routing choices travel as their integer values, and the general message callback is
    // the sink for any messages from the server.
    dmGeralServer->DistribuiContatos(
        pClientes, pcdsVenCliente, psLcOrigem, psLcChassi, pedtSelCampanha, plstVendedorCampanha, psLcDescricao,
        pDestino, pedtSelVendedorCampanha, pedtDescricaoContatoGerado, piLcTipoRevisaoServico, piLcTipoContato,
        piLcSubTipoContato, piLcFormaContato, piLcOrigemTrafego, piLcAno, piLcMes, pCampanha,
        pckbVerificarContatoAberto, pckbEncaminharUltimoUsuario, data, int(pTipoEncaminhamento),
        int(pPrioridadeEncaminhamento), ListaDepartamentos, udmGeral::cbMensagemGeral);
}

int TdmGeral::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                                   const QString& Descricao, const QString& Origem, int pTipoRevisaoServico,
                                   const QString& pChassi, int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                                   int Mes_Agenda, int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                                   const QString& pQuestionarioResp, const QString& pDataInicialContato) {
    // The date text is passed unchanged: empty means the server uses the processing date, and any
    // other text must parse as a date. The general message callback receives the seller error
    // shown before the server aborts.
    return dmGeralServer->GravaContatoCampanha(Empresa, Revenda, Cliente, Campanha, Vendedor, udmGeral::cbMensagemGeral,
                                               Descricao, Origem, pTipoRevisaoServico, pChassi, pTipoContato,
                                               pSubTipoContato, Ano_Agenda, Mes_Agenda, pFormaContato, pOrigemTrafego,
                                               pPeriodoRespostaQues, pQuestionarioResp, pDataInicialContato);
}

void TdmGeral::GravaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato,
                                    int Usuario, const QString& Tipo, const QString& Banco,
                                    const QString& TipoServicoOS, const QString& TipoVeiculo, const QString& pChassi) {
    // The connection is passed through, though the server writes through its own connection.
    dmGeralServer->GravaContatoPosVenda(Conexao, Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco,
                                        TipoServicoOS, TipoVeiculo, pChassi);
}

void TdmGeral::GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                                    const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                                    const QString& TipoVeiculo, const QString& pChassi) {
    // Without a connection argument, the connection module's SQL connection is used.
    GravaContatoPosVenda(conexao_->SQLConnection, Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco,
                         TipoServicoOS, TipoVeiculo, pChassi);
}

void TdmGeral::FechaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Contato,
                                    const QString& Banco, int TipoPesquisa) {
    // The server closes the linked after-sales contact on this connection.
    dmGeralServer->FechaContatoPosVenda(Conexao, Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

void TdmGeral::FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString& Banco, int TipoPesquisa) {
    // Without a connection argument, the connection module's SQL connection is used, so the reads
    // and the closing update run there.
    FechaContatoPosVenda(conexao_->SQLConnection, Empresa, Revenda, Contato, Banco, TipoPesquisa);
}
