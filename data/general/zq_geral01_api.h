#pragma once

// The functions of the general module library libZqGeral01.so (C linkage names DLL_<name>). Every call ends
// with the session id of the calling server session (0 in-process).

#include <QString>

#include "data/general/dbx_callback.h"
#include "data/general/module_library_api.h"
#include "platform/rtl/date_time.h"

namespace zqgeral01 {

inline constexpr const char* kBiblioteca = "ZqGeral01";
inline constexpr const char* kSufixo = "Geral01";

// The next number of a numerator (GER_NUMERADOR row of company, dealer, table and field).
using BuscaProximoNumeroFn = int(int empresa, int revenda, const QString& tabela, const QString& campo,
                                 TDBXCallback* mensagem, int incremento, const QString& bancoDados,
                                 int versaoSQLServer, int idSessao);
// The same on the caller's connection, inside the caller's transaction.
using BuscaProximoNumeroTranFn = int(dal::TSQLConnection* conexao, int empresa, int revenda, const QString& tabela,
                                     const QString& campo, int incremento, const QString& bancoDados,
                                     int versaoSQLServer, int idSessao);
// The database clock (dataBanco) or the workstation's, with the dealer's hour difference (fusoHorario).
using DataHoraBDFn = rtl::TDateTime(bool dataBanco, bool fusoHorario, int idSessao);
// Stores one internal message (GER_MENSAGEM).
using GravaMensagemFn = void(int usuarioOrigem, int usuarioDestino, const QString& assunto, const QString& mensagem,
                             int idSessao);
// Records an after-sales contact.
using GravaContatoPosVendaFn = void(int empresa, int revenda, int cliente, int contato, int usuario,
                                    const QString& tipo, const QString& banco, const QString& tipoServicoOS,
                                    const QString& tipoVeiculo, const QString& chassi, int idSessao);

// --- bound at their first call ---
using CalculaCustoReposicaoFn = double(int empresa, int revenda, int codigoInterno, int idSessao);
using RetornaCFOFn = int(int empresa, int revenda, const QString& uf, const QString& tipoTransacao, int cliente,
                         int tributacao, const QString& tipoItem, const QString& ufForaMunicipio, const QString& ncm,
                         int indicadorPresenca, int idSessao);
using RetornaCodTributacaoFn = int(int empresa, int revenda, const QString& tipoTransacao, int codTributacao,
                                   int cliente, const QString& ncm, int indicadorPresenca, int idSessao);
using PegaCodTributacaoPecaFn = int(const QString& itemEstoque, const QString& entradaSaida, double& basePis,
                                    double& baseCofins, int idSessao);

// The fourteen results of an adjustment item's taxes.
struct TImpostosAjuste {
    double BaseICMS = 0, AliqICMS = 0, ValorICMS = 0, Isento = 0, Outros = 0, BaseICMSRet = 0, ValorICMSRet = 0,
           BaseICMS_Outros = 0, AliqICMS_Outros = 0, ValorICMS_Outros = 0, BasePis = 0, ValorPis = 0, BaseCofins = 0,
           ValorCofins = 0;
};
using CalculaImpostoNFAjusteFn = void(int codTributacao, int codFiscalOperacao, double margemLucro, double valorItem,
                                      bool estPecasSt, const QString& entradaSaida, const QString& calculaPisCofins,
                                      double pctPis, double pctCofins, double percentPis, double percentCofins,
                                      TImpostosAjuste& resultado, int idSessao);

}  // namespace zqgeral01
