// Parts movements of the general server module: stock moves and the closing post through the parts module
// library, a part requested in a workshop quote made a pending part of the order, the part that replaces
// another, and the redeeming user asked of the CRM module library.
#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "data/general/module_libraries.h"
#include "data/general/numeracao.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using consulta::Abre;

// Returns the parts library bundle after pointing its library at the current session, this
// module's connection and session id. The bundle is fetched again on each call, so each call made
// through it carries the session as it is at that moment.
const TZqPecas01& TdmGeralServer::Pecas01() {
    const TZqPecas01& p = ZqPecas01();
    p.Biblioteca->AtualizaTAplicacao(Aplicacao, Conexao(), iPvIDSessao);
    return p;
}

// Returns the CRM library bundle with its library pointed at the current session, this module's
// connection and session id, in the same way as Pecas01.
const TZqCRM01& TdmGeralServer::CRM01() {
    const TZqCRM01& c = ZqCRM01();
    c.Biblioteca->AtualizaTAplicacao(Aplicacao, Conexao(), iPvIDSessao);
    return c;
}

// Forwards to the parts library on the connection the caller passes, which need not be this
// module's own, with a trailing 0. GravaPecaPendenteOS treats a result of -1 as a failed move.
double TdmGeralServer::MovimentaItem(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                                     const QString& PCampo, const QString& Opcao, double Quantidade,
                                     bool UsaTransacao) {
    return Pecas01().MovimentaItemCon(PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                                      UsaTransacao, 0);
}

bool TdmGeralServer::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                           const QString& pDataInicialMovimento, bool pEncerramento) {
    // The start of the movement period arrives as text and is converted here, before the closing
    // post is handed to the parts library with a trailing 0.
    const rtl::TDateTime inicio = rtl::StrToDateTime(pDataInicialMovimento);
    return Pecas01().LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno, inicio, 0, pEncerramento);
}

// Copies one requested part of a workshop quote into the service order's parts. The quote's
// service type and the attendance's salesperson come through left joins, so a missing quote or
// attendance row leaves those columns null instead of dropping the part. The row takes the order's
// next launch number, and the part's quantity is then reserved in stock.
bool TdmGeralServer::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao,
                                         int Nro_Lancamento, int Nro_OS, TDBXCallback* cbPfMensagem) {
    const auto peca = Abre(*this,
                           QStringLiteral("select OPS.KIT, OPS.CONTATO, OPS.NRO_SOLICITACAO, OPS.NRO_LANCAMENTO,"
                                          " OPS.ITEM_ESTOQUE, OPS.QUANTIDADE, OPS.VAL_DESCONTO, OPS.PER_DESCONTO,"
                                          " OPS.VAL_UNITARIO, OPS.TIPO_DESCONTO, OS.TIPO_SERVICO, OA.VENDEDOR"
                                          " from OFI_PECA_SOLICITADA OPS left join OFI_SOLICITACAO OS on"
                                          " (OS.EMPRESA = OPS.EMPRESA and OS.REVENDA = OPS.REVENDA and OS.CONTATO = OPS.CONTATO"
                                          " and OS.NRO_SOLICITACAO = OPS.NRO_SOLICITACAO) left join OFI_ATENDIMENTO OA on"
                                          " (OA.EMPRESA = OPS.EMPRESA and OA.REVENDA = OPS.REVENDA and OA.CONTATO = OPS.CONTATO)"
                                          " where OPS.EMPRESA = :EMPRESA and OPS.REVENDA = :REVENDA and OPS.CONTATO = :CONTATO"
                                          " and OPS.NRO_SOLICITACAO = :NRO_SOLICITACAO and OPS.NRO_LANCAMENTO = :NRO_LANCAMENTO"),
                           {{"EMPRESA", Empresa},
                            {"REVENDA", Revenda},
                            {"CONTATO", Contato},
                            {"NRO_SOLICITACAO", Nro_Solicitacao},
                            {"NRO_LANCAMENTO", Nro_Lancamento}});
    // No such requested part: nothing is numbered or written, and false tells the caller so.
    if (peca->Eof()) return false;
    const auto valor = [&](const char* campo) { return peca->FieldByName(QLatin1String(campo))->Value(); };
    const int item = peca->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    const double quantidade = peca->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
    // A kit number below 1 is bound as null, so a part outside a kit gets no kit value. For
    // example, KIT 0 gives null and KIT 3 gives 3.
    const QVariant kit = peca->FieldByName(QStringLiteral("KIT"))->AsInteger() < 1 ? QVariant() : valor("KIT");

    // Values are bound, so the numbers reach the database as numbers whatever the user's locale.
    const int lancamento = NumeroValido(
        BuscaProximoNumero(Empresa, Revenda, QStringLiteral("OFI_PECA_OS"), QString::number(Nro_OS), cbPfMensagem, 1),
        QStringLiteral("OFI_PECA_OS"), QString::number(Nro_OS));
    // The request's own launch number goes to NRO_LANCAMENTO_SOL, while NRO_LANCAMENTO takes the
    // order's new number. The type, attendance and situation columns are written as fixed
    // literals.
    consulta::Executa(Conexao(),
                      QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO,"
                                     " NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, KIT, ITEM_ESTOQUE, VENDEDOR, TIPO_SERVICO,"
                                     " QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_LANCAMENTO,"
                                     " TIPO_ATENDIMENTO, SITUACAO, TIPO_DESCONTO) values (:EMPRESA, :REVENDA, :NRO_OS,"
                                     " :NRO_LANCAMENTO, :CONTATO, :NRO_SOLICITACAO, :NRO_LANCAMENTO_SOL, :KIT,"
                                     " :ITEM_ESTOQUE, :VENDEDOR, :TIPO_SERVICO, :QUANTIDADE, :VAL_DESCONTO,"
                                     " :PER_DESCONTO, :VAL_UNITARIO, 1, '1', 'A', :TIPO_DESCONTO)"),
                      {{"EMPRESA", Empresa},
                       {"REVENDA", Revenda},
                       {"NRO_OS", Nro_OS},
                       {"NRO_LANCAMENTO", lancamento},
                       {"CONTATO", valor("CONTATO")},
                       {"NRO_SOLICITACAO", valor("NRO_SOLICITACAO")},
                       {"NRO_LANCAMENTO_SOL", valor("NRO_LANCAMENTO")},
                       {"KIT", kit},
                       {"ITEM_ESTOQUE", item},
                       {"VENDEDOR", valor("VENDEDOR")},
                       {"TIPO_SERVICO", valor("TIPO_SERVICO")},
                       {"QUANTIDADE", quantidade},
                       {"VAL_DESCONTO", valor("VAL_DESCONTO")},
                       {"PER_DESCONTO", valor("PER_DESCONTO")},
                       {"VAL_UNITARIO", valor("VAL_UNITARIO")},
                       {"TIPO_DESCONTO", valor("TIPO_DESCONTO")}});

    // The reservation runs in the library's own transaction; when it fails the order's row stays.
    return MovimentaItem(Conexao(), Empresa, Revenda, item, QStringLiteral("ORCADA"), QStringLiteral("OFICINA"),
                         quantidade, true) != -1;
}

// Gives the stock item that a public item code maps to at the company, or 0 when there is no
// mapping. Only the first row of the relation is read.
int TdmGeralServer::ItemSubstituido(int codempresa, int coditem) {
    const auto ds = Abre(*this,
                         QStringLiteral("select ITEM_PUBLICO, ITEM_ESTOQUE from PEC_ITEM_RELACAO where EMPRESA = :EMPRESA"
                                        " and ITEM_PUBLICO = :ITEM_PUBLICO"),
                         {{"EMPRESA", codempresa}, {"ITEM_PUBLICO", coditem}});
    // An item with no relation row has no replacement.
    if (ds->Eof()) return 0;
    const int estoque = ds->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    // An item mapped to itself counts as not replaced. For example, public 100 mapped to stock 250
    // gives 250, while 100 mapped to 100 gives 0.
    return estoque != ds->FieldByName(QStringLiteral("ITEM_PUBLICO"))->AsInteger() ? estoque : 0;
}

// Forwarded to the CRM library with this module's session id, after CRM01 has pointed the library
// at the session.
int TdmGeralServer::BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario) {
    return CRM01().BuscaUsuarioResgateCRM01(iPfEmpresa, iPfRevenda, iPfUsuario, iPvIDSessao);
}
