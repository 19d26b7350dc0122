#pragma once

// The calls of the accounting-integration and shared-vehicle module libraries: thin wrappers that hand over
// the session (accounting only) and forward their arguments unchanged, ending with the session id. They catch
// nothing: an error of a library, or a missing library or function (os::ELibraryError naming it), reaches the
// caller at the call.

#include <QString>

#include "data/general/dbx_callback.h"
#include "platform/data/sql_connection.h"
#include "platform/rtl/date_time.h"

// --- ZqIntegracaoContabil01 (the session object and the given connection are handed over first) ---

// Integrates an invoice operation's accounting (kind "C" undoes it). The two plain integers reach the
// library in reverse order.
bool IntegraContabilidade(const QString& TipoIntegracao, dal::TSQLConnection* Conexao, int Usuario, int Empresa,
                          int Revenda, int Operacao, TDBXCallback* cbPfMensagem, int NumeroNota, int Inteiro1,
                          int Inteiro2, bool Logico1, bool Logico2);
// Posts one accounting entry; true when it was made. DataLancamento is read with the session's format ("0" is
// no date; anything unreadable raises rtl::EConvertError naming it). RefCruzada is the cross-reference code of
// the postings that carry one, else 0.
bool LancaContabilidade(const QString& TipoLancamento, dal::TSQLConnection* Conexao, int Empresa, int Revenda,
                        int Referencia, int Operacao, int Usuario, TDBXCallback* cbPfMensagem,
                        const QString& Complemento, const QString& DataLancamento, int Parcela,
                        const QString& Duplicata, int RefCruzada, const QString& Titulo);
// The accounting cross-reference code of a title kind, operation kind and collection type for a cash box,
// bank and origin (-1 for none); -1 when there is none. RevendaLancamento receives the posting dealer and
// Mensagem the text telling what is missing. The connection module's connection is handed over.
int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem, const QString& Tipo,
                    const QString& TipoOperacao, const QString& TipoCobranca, double& RevendaLancamento,
                    QString& Mensagem, TDBXCallback* cbPfMensagem, bool MostraMensagem, const QString& BancoDados);
// A second entry to the same lookup, with the same arguments.
int BuscaRefCruzadaContabil(int Empresa, int Revenda, int Caixa, int Banco, int Origem, const QString& Tipo,
                            const QString& TipoOperacao, const QString& TipoCobranca, double& RevendaLancamento,
                            QString& Mensagem, TDBXCallback* cbPfMensagem, bool MostraMensagem,
                            const QString& BancoDados);

// --- ZqVeiculoCompartilhado01 (no hand-over) ---

// Reads the vehicle into the library; the callers pass false and do not use the answer.
int LerVeiculo(int Empresa, const QString& Veiculo, bool Recarrega);
// The vehicle's reference date for a cost-formula line (the given date when it has none).
double BuscaReferencia(const QString& Veiculo, const QString& Formula, int Empresa, int LinhaFormula,
                       rtl::TDateTime Data);
// The bonus records of the vehicle and bonus group; the dates travel as the session's date texts and the
// callers pass 4 as the last argument.
QString BuscaDadosBonus(const QString& Veiculo, const QString& Chassi, const QString& Modelo, const QString& Edicao,
                        const QString& Pacote, const QString& DtaFatFabrica, const QString& DtaVenda, int Empresa,
                        int AnoFabricacao, int AnoModelo, int Portas, const QString& GrupoBonus, int Versao);
