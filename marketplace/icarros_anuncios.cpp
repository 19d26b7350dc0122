// The ad services of the marketplace client (services 12 to 19): the ads of a dealer, their local copy in
// ICA_ANUNCIO and the usage counters of the dealer's publishing plans.

#include "marketplace/icarros_metodos.h"

#include "platform/data/client_dataset.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/sql_builders.h"
#include "utilities/zubo_utils.h"

#include <QRegularExpression>

namespace icarros {

namespace {

// Number text as it goes into the SQL statements built below.
QString N(qint64 v) {
    return QString::number(v);
}

// A decimal integer as a whole: an optional sign and digits, within 32 bits.
bool InteiroDecimal(const QString& texto, int* valor = nullptr) {
    // The pattern rejects spaces, decimal points and anything after the digits. toInt then rejects
    // values beyond 32 bits, such as "3000000000".
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(texto).hasMatch()) return false;
    bool ok = false;
    const int v = texto.toInt(&ok, 10);
    // valor is written only when the text converted.
    if (ok && valor != nullptr) *valor = v;
    return ok;
}

// The equipment ids of an ad: decimal integers separated by ","; an empty text gives none.
List<Integer> Opcionais(const QString& pOpcionais) {
    List<Integer> ids;
    // Only an entirely empty text gives no ids; an empty item, as in "1,,2" or "1,2,", throws.
    if (pOpcionais.isEmpty()) return ids;
    for (const QString& item : pOpcionais.split(QLatin1Char(','))) {
        int id = 0;
        if (!InteiroDecimal(item, &id))
            throw rtl::EConvertError(
                QStringLiteral("O opcional '%1' da lista de opcionais não é um número inteiro.").arg(item));
        ids.push_back(id);
    }
    return ids;
}

// The ad id the marketplace answered: nothing for an empty answer or "0"; any other answer must be a decimal
// integer, checked before anything local changes.
std::optional<int> IdRetornado(const QString& retorno) {
    // An empty answer or "0" means no ad id was given, and the reply handlers then change nothing
    // locally.
    if (retorno.isEmpty() || retorno == QLatin1String("0")) return std::nullopt;
    int id = 0;
    if (!InteiroDecimal(retorno, &id))
        throw rtl::EConvertError(
            QStringLiteral("O iCarros devolveu um identificador de anúncio inválido: '%1'.").arg(retorno));
    return id;
}

// "PRIORIDADE<n>_UTILIZADA = coalesce(PRIORIDADE<n>_UTILIZADA, 0) <sinal> 1"; empty outside 1 to 5.
QString Prioridade(double prioridade, char sinal) {
    // The priority must equal 1 to 5 exactly. For example, 3 with '+' gives "PRIORIDADE3_UTILIZADA
    // = coalesce(PRIORIDADE3_UTILIZADA, 0) + 1", where coalesce counts a null counter as 0. Values
    // such as 0 or 2.5 give an empty text and leave the counters alone.
    for (int n = 1; n <= 5; ++n)
        if (prioridade == n) {
            const QString coluna = QStringLiteral("PRIORIDADE%1_UTILIZADA").arg(n);
            return coluna + QStringLiteral(" = coalesce(") + coluna + QStringLiteral(", 0) ") + QLatin1Char(sinal) +
                   QStringLiteral(" 1");
        }
    return QString();
}

// The same increment or decrement for the plan's feature counter; its leading space is harmless
// inside the SET list.
QString Recurso(char sinal) {
    return QStringLiteral(" RECURSO1_UTILIZADO = coalesce(RECURSO1_UTILIZADO, 0) ") + QLatin1Char(sinal) +
           QStringLiteral(" 1");
}

// Appends one assignment to the counters' SET list: the first begins " set ", the others " , ".
void Acrescenta(QString& atribuicoes, const QString& atribuicao) {
    // Empty assignments are skipped, so a priority outside 1 to 5 leaves no stray comma. A
    // priority plus the feature gives " set PRIORIDADE2_UTILIZADA = … , RECURSO1_UTILIZADO = …".
    if (atribuicao.isEmpty()) return;
    atribuicoes += (atribuicoes.isEmpty() ? QStringLiteral(" set ") : QStringLiteral(" , ")) + atribuicao;
}

QString SimNao(bool valor) {
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

// A price as written into a statement: up to 15 significant digits, "." as separator, no trailing zeros.
QString Preco(double valor) {
    return QString::fromStdString(JsonNumberText(valor));
}

} // namespace

// ---- building and storing an ad ---------------------------------------------------------------------------

std::unique_ptr<TAnuncioClass> TICarrosMetodosClass::MontaAnuncio(const TDadosAnuncio& d, int id) const {
    // The ad carries exactly one publication, holding the plan, the priority and the feature flag.
    // id is 0 for a new ad (service 13) and the existing id for a change (service 16). Opcionais
    // may throw before anything is sent.
    auto a = std::make_unique<TAnuncioClass>();
    a->colorId = d.pCor;
    a->dealerId = iPvDealerID;
    a->doors = d.pPorta;
    a->equipmentsIds = Opcionais(d.pOpcionais);
    a->fuelId = d.pCombustivel;
    a->id = id;
    a->km = d.pKm;
    a->modelYear = d.PAnoModelo;
    a->plate = d.pPlaca;
    a->price = d.pPreco;
    a->priceResale = d.pPrecoRevenda;
    a->productionYear = d.pAnoProd;
    auto publica = std::make_unique<TPublishesClass>();
    publica->feature1 = d.pRecurso1;
    publica->planId = d.pPlanID;
    publica->priority = d.pPrioridade;
    a->publishes.push_back(std::move(publica));
    a->text = d.pTexto;
    a->trimId = d.pVersao;
    return a;
}

void TICarrosMetodosClass::InsereAnuncio(int id, const TAnuncioClass& a, const TDadosAnuncio& d, int pEmpresa,
                                         int pRevenda) {
    // The row takes the sent ad's fields, plus the local-only vehicle code, priority and feature
    // flag (as "S" or "N") and the creation time; the plan id is not stored.
    TInsert insert(QStringLiteral("ICA_ANUNCIO"), BancoDados);
    insert.AddCampo(QStringLiteral("ID"), id);
    insert.AddCampo(QStringLiteral("ID_VERSAO"), a.trimId);
    insert.AddCampo(QStringLiteral("ANO_FABRICACAO"), a.productionYear);
    insert.AddCampo(QStringLiteral("ANO_MODELO"), a.modelYear);
    insert.AddCampo(QStringLiteral("PORTAS"), a.doors);
    insert.AddCampo(QStringLiteral("ID_COR"), a.colorId);
    insert.AddCampo(QStringLiteral("KILOMETRAGEM"), a.km);
    insert.AddCampo(QStringLiteral("PRECO"), double(a.price));
    insert.AddCampo(QStringLiteral("PRECO_REVENDA"), double(a.priceResale));
    insert.AddCampo(QStringLiteral("ID_COMBUSTIVEL"), a.fuelId);
    insert.AddCampo(QStringLiteral("PLACA"), a.plate);
    insert.AddCampo(QStringLiteral("DESCRICAO"), a.text);
    insert.AddCampo(QStringLiteral("DTA_CRIACAO"), rtl::CurrentDateTime());
    insert.AddCampo(QStringLiteral("EMPRESA"), pEmpresa);
    insert.AddCampo(QStringLiteral("REVENDA"), pRevenda);
    insert.AddCampo(QStringLiteral("VEICULO"), d.pVeiculo);
    insert.AddCampo(QStringLiteral("PRIORIDADE"), d.pPrioridade);
    insert.AddCampo(QStringLiteral("RECURSO1"), SimNao(d.pRecurso1));
    ExecutaDML(MontaSQLInsert(insert));
}

void TICarrosMetodosClass::AtualizaContadores(const QString& atribuicoes, const QString& condicao) {
    // With nothing to change no statement runs; condicao narrows the update to particular plans of
    // the dealer.
    if (atribuicoes.isEmpty()) return;
    ExecutaDML(QStringLiteral("update ICA_PLANO_REVENDA") + atribuicoes + QStringLiteral(" where ID_DEALER = ") +
               N(iPvDealerID) + condicao);
}

// ---- the services -------------------------------------------------------------------------------------------

void TICarrosMetodosClass::ICarrosServico12(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    // Recounts the dealer's plan counters from the list of ads the marketplace returns.
    ExecutaServico<TEnvioServico12Class, TRetornoServico12Class>(
        12, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico12Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
        },
        [&](TRetornoServico12Class& r) {
            static const char* const contadores[] = {"PRIORIDADE1_UTILIZADA", "PRIORIDADE2_UTILIZADA",
                                                     "PRIORIDADE3_UTILIZADA", "PRIORIDADE4_UTILIZADA",
                                                     "PRIORIDADE5_UTILIZADA", "RECURSO1_UTILIZADO"};
            sdsAux1->Close();
            sdsAux1->SetCommandText(QStringLiteral("select * from ICA_PLANO_REVENDA where ID_DEALER = ") +
                                    N(iPvDealerID));
            sdsAux1->Open();
            // The rows are read into an editable client copy. The unique_ptr owns it from here, so
            // it is freed on every path, including the throw below, and sdsAux1 is closed before
            // that check.
            dal::TClientDataSet* copiaCrua = nullptr;
            const bool copiou = CopiaDataSet(copiaCrua, sdsAux1.get());
            const std::unique_ptr<dal::TClientDataSet> copia(copiaCrua);
            sdsAux1->Close();
            if (!copiou) throw rtl::Exception(QStringLiteral("Não foi possível copiar os planos da revenda."));

            // Every counter from zero, then one more per publication on a plan of the dealer.
            for (copia->First(); !copia->Eof(); copia->Next()) {
                copia->Edit();
                for (const char* c : contadores) copia->FieldByName(QLatin1String(c))->SetAsInteger(0);
                copia->Post();
            }
            // Adds one to a column of the current row, which is the plan that Locate just found.
            const auto soma = [&](const char* coluna) {
                copia->Edit();
                dal::TField* f = copia->FieldByName(QLatin1String(coluna));
                f->SetAsInteger(f->AsInteger() + 1);
                copia->Post();
            };
            for (const auto& anuncio : r.Anuncios) {
                if (!anuncio) continue;
                for (const auto& p : anuncio->Publishes) {
                    // Null entries and publications on plans not in the dealer's table are
                    // skipped.
                    if (!p || !copia->Locate(QStringLiteral("ID_PLANO"), p->planId)) continue;
                    for (int n = 1; n <= 5; ++n)
                        if (p->priority == n) soma(contadores[n - 1]);
                    if (p->feature1) soma("RECURSO1_UTILIZADO");
                }
            }
            // Every plan row is written back with absolute values, not increments, so a plan with
            // no publication ends with all counters at zero.
            for (copia->First(); !copia->Eof(); copia->Next()) {
                const auto v = [&](const char* coluna) { return N(copia->FieldByName(QLatin1String(coluna))->AsInteger()); };
                ExecutaDML(QStringLiteral("update ICA_PLANO_REVENDA  set PRIORIDADE1_UTILIZADA = ") +
                           v("PRIORIDADE1_UTILIZADA") + QStringLiteral(" ,   PRIORIDADE2_UTILIZADA = ") +
                           v("PRIORIDADE2_UTILIZADA") + QStringLiteral(" ,   PRIORIDADE3_UTILIZADA = ") +
                           v("PRIORIDADE3_UTILIZADA") + QStringLiteral(" ,   PRIORIDADE4_UTILIZADA = ") +
                           v("PRIORIDADE4_UTILIZADA") + QStringLiteral(" ,   PRIORIDADE5_UTILIZADA = ") +
                           v("PRIORIDADE5_UTILIZADA") + QStringLiteral(" ,   RECURSO1_UTILIZADO    = ") +
                           v("RECURSO1_UTILIZADO") + QStringLiteral(" where ID_DEALER = ") + N(iPvDealerID) +
                           QStringLiteral(" and   ID_PLANO  = ") + v("ID_PLANO"));
            }
        });
}

QString TICarrosMetodosClass::ICarrosServico13(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                               const QString& pVeiculo, int pCor, int pPorta, int pCombustivel,
                                               int pKm, int PAnoModelo, int pAnoProd, int pVersao, int pPlanID,
                                               int pPrioridade, double pPreco, double pPrecoRevenda,
                                               const QString& pPlaca, const QString& pTexto, const QString& pOpcionais,
                                               bool pRecurso1) {
    // Aggregate initialisation follows the field order of TDadosAnuncio, so the arguments must
    // stay in that order.
    const TDadosAnuncio d{pVeiculo, pCor,          pPorta, pCombustivel, pKm,    PAnoModelo, pAnoProd,  pVersao,
                          pPlanID,  pPrioridade,   pPreco, pPrecoRevenda, pPlaca, pTexto,     pOpcionais, pRecurso1};
    QString resultado;
    const TAnuncioClass* enviado = nullptr; // the request's ad, alive until the reply is handled
    ExecutaServico<TEnvioServico13Class, TRetornoServico13Class>(
        13, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico13Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
            e.Anuncio = MontaAnuncio(d, 0);
            // The request owns the ad; the reply handler stores exactly what was sent through this
            // pointer.
            enviado = e.Anuncio.get();
        },
        [&](TRetornoServico13Class& r) {
            // The raw answer is returned even when it holds no usable id.
            resultado = r.Retorno;
            // A non-numeric answer throws here, before the row or the counters change.
            const std::optional<int> id = IdRetornado(r.Retorno);
            if (!id) return;
            // In this order and each by itself: a publish whose counters fail keeps its row, which matches the
            // ad the marketplace now holds.
            InsereAnuncio(*id, *enviado, d, pEmpresa, pRevenda);
            QString atribuicoes;
            Acrescenta(atribuicoes, Prioridade(pPrioridade, '+'));
            if (pRecurso1) Acrescenta(atribuicoes, Recurso('+'));
            // For priority 2 with the feature, this adds one to both counters of plan pPlanID for
            // this dealer.
            AtualizaContadores(atribuicoes, QStringLiteral(" and   ID_PLANO  = ") + N(pPlanID));
        });
    return resultado;
}

// Deletes an ad; the local copy and the counters change only when the answer is "true".
QString TICarrosMetodosClass::ICarrosServico14(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                               int pAnuncioID) {
    QString resultado;
    ExecutaServico<TEnvioServico14Class, TRetornoServico14Class>(
        14, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico14Class& e) {
            e.AnuncioID = pAnuncioID;
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
        },
        [&](TRetornoServico14Class& r) {
            resultado = r.Retorno;
            if (r.Retorno != QLatin1String("true")) return;
            // The counters and the rows go together or not at all.
            dal::RunInTransaction(SQLConnection.data(), [&] {
                dal::TSQLDataSet& q = *sdsAux1;
                q.Close();
                // The stored priority, feature, company and vehicle are read first, because the
                // row is deleted afterwards.
                q.SetCommandText(QStringLiteral("select PRIORIDADE, RECURSO1, EMPRESA, VEICULO from ICA_ANUNCIO where ID = ") +
                                 N(pAnuncioID));
                q.Open();
                // For an ad with no local row, the counters stay as they are and the deletes
                // affect no rows.
                if (!q.IsEmpty()) {
                    QString atribuicoes;
                    Acrescenta(atribuicoes, Prioridade(q.FieldByName(QStringLiteral("PRIORIDADE"))->AsInteger(), '-'));
                    if (q.FieldByName(QStringLiteral("RECURSO1"))->AsString() == QLatin1String("S"))
                        Acrescenta(atribuicoes, Recurso('-'));
                    // The ad row does not keep its plan: every plan of the vehicle's new-or-used kind is lowered.
                    AtualizaContadores(
                        atribuicoes,
                        QStringLiteral(" and   NOVO_USADO IN (select NOVO_USADO from VEI_VEICULO "
                                       "                      where EMPRESA = ") +
                            q.FieldByName(QStringLiteral("EMPRESA"))->AsString() +
                            QStringLiteral("                      and   VEICULO = ") +
                            rtl::QuotedStr(q.FieldByName(QStringLiteral("VEICULO"))->AsString()) +
                            QStringLiteral("                      and   NOVO_USADO = ICA_PLANO_REVENDA.NOVO_USADO)"));
                }
                q.Close();
                // Photo rows go first, then the ad row they belong to.
                ExecutaDML(QStringLiteral("delete from ICA_ANUNCIO_FOTO where ID_ANUNCIO = ") + N(pAnuncioID));
                ExecutaDML(QStringLiteral("delete from ICA_ANUNCIO where ID = ") + N(pAnuncioID));
            });
        });
    return resultado;
}

void TICarrosMetodosClass::ICarrosServico15(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                            int pAnuncioID) {
    // Sends the request and ignores the reply; nothing local changes.
    ExecutaServico<TEnvioServico15Class, TRetornoServico15Class>(
        15, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico15Class& e) {
            e.AnuncioID = pAnuncioID;
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
        },
        [](TRetornoServico15Class&) {});
}

QString TICarrosMetodosClass::ICarrosServico16(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                               const QString& pVeiculo, int pCor, int pPorta, int pCombustivel,
                                               int pKm, int PAnoModelo, int pAnoProd, int pVersao, int pAnuncio,
                                               int pPlanID, int pPrioridade, double pPreco, double pPrecoRevenda,
                                               const QString& pPlaca, const QString& pTexto, const QString& pOpcionais,
                                               bool pRecurso1) {
    const TDadosAnuncio d{pVeiculo, pCor,          pPorta, pCombustivel, pKm,    PAnoModelo, pAnoProd,  pVersao,
                          pPlanID,  pPrioridade,   pPreco, pPrecoRevenda, pPlaca, pTexto,     pOpcionais, pRecurso1};
    QString resultado;
    const TAnuncioClass* enviado = nullptr; // the request's ad, alive until the reply is handled
    ExecutaServico<TEnvioServico16Class, TRetornoServico16Class>(
        16, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico16Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
            e.Anuncio = MontaAnuncio(d, pAnuncio);
            enviado = e.Anuncio.get();
        },
        [&](TRetornoServico16Class& r) {
            resultado = r.Retorno;
            const std::optional<int> id = IdRetornado(r.Retorno);
            if (!id) return;
            const TAnuncioClass& a = *enviado;
            // "S" or "N", compared with the stored RECURSO1 text.
            const QString recurso = SimNao(pRecurso1);
            // The counters move from the values stored for the ad being changed, also when the marketplace gives
            // it a new id; counters and row change together or not at all.
            dal::RunInTransaction(SQLConnection.data(), [&] {
                dal::TSQLDataSet& q = *sdsAux1;
                q.Close();
                q.SetCommandText(QStringLiteral("select PRIORIDADE, RECURSO1 from ICA_ANUNCIO where ID = ") + N(pAnuncio));
                q.Open();
                // An ad with no local row counts as priority 0 and no stored feature, so its new
                // priority is added with nothing subtracted.
                const int prioridadeGravada =
                    q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("PRIORIDADE"))->AsInteger();
                const QString recursoGravado = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("RECURSO1"))->AsString();
                q.Close();

                QString atribuicoes;
                // An unchanged priority moves nothing. For a stored 2 and a new 4, the SET list
                // gets "PRIORIDADE4 … + 1 , PRIORIDADE2 … - 1".
                if (prioridadeGravada != pPrioridade) {
                    Acrescenta(atribuicoes, Prioridade(pPrioridade, '+'));
                    Acrescenta(atribuicoes, Prioridade(prioridadeGravada, '-'));
                }
                if (recursoGravado != recurso) Acrescenta(atribuicoes, Recurso(pRecurso1 ? '+' : '-'));
                // Both moves apply to plan pPlanID, the plan sent now.
                AtualizaContadores(atribuicoes, QStringLiteral(" and   ID_PLANO  = ") + N(pPlanID));

                // When the marketplace keeps the id, the row is updated in place with a change
                // time. Otherwise the old row and its photos are deleted, and the ad is inserted
                // under the new id with a fresh creation time.
                if (r.Retorno == N(pAnuncio)) {
                    ExecutaDML(QStringLiteral("update ICA_ANUNCIO set ID_VERSAO = ") + N(a.trimId) +
                               QStringLiteral(" ,   ANO_FABRICACAO = ") + N(a.productionYear) +
                               QStringLiteral(" ,   ANO_MODELO = ") + N(a.modelYear) + QStringLiteral(" ,   PORTAS = ") +
                               N(a.doors) + QStringLiteral(" ,   ID_COR = ") + N(a.colorId) +
                               QStringLiteral(" ,   KILOMETRAGEM = ") + N(a.km) + QStringLiteral(" ,   PRECO = ") +
                               Preco(a.price) + QStringLiteral(" ,   PRECO_REVENDA = ") + Preco(a.priceResale) +
                               QStringLiteral(" ,   ID_COMBUSTIVEL = ") + N(a.fuelId) + QStringLiteral(" ,   PLACA = ") +
                               rtl::QuotedStr(a.plate) + QStringLiteral(" ,   DESCRICAO = ") + rtl::QuotedStr(a.text) +
                               QStringLiteral(" ,   DTA_ALTERACAO  = ") + DataHoraPSql(BancoDados, rtl::Now()) +
                               QStringLiteral(" ,   EMPRESA = ") + N(pEmpresa) + QStringLiteral(" ,   REVENDA = ") +
                               N(pRevenda) + QStringLiteral(" ,   VEICULO = ") + rtl::QuotedStr(pVeiculo) +
                               QStringLiteral(" ,   PRIORIDADE = ") + N(pPrioridade) + QStringLiteral(" ,   RECURSO1 = ") +
                               rtl::QuotedStr(recurso) + QStringLiteral(" where ID = ") + r.Retorno);
                } else {
                    ExecutaDML(QStringLiteral("delete from ICA_ANUNCIO_FOTO where ID_ANUNCIO = ") + N(pAnuncio));
                    ExecutaDML(QStringLiteral("delete from ICA_ANUNCIO where ID = ") + N(pAnuncio));
                    InsereAnuncio(*id, a, d, pEmpresa, pRevenda);
                }
            });
        });
    return resultado;
}

int TICarrosMetodosClass::ICarrosServico17(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                           int pAnuncioID, const QString& pFoto, const QString& pTipoFoto) {
    // Stays -1 unless the reply handler runs.
    int resultado = -1;
    ExecutaServico<TEnvioServico17Class, TRetornoServico17Class>(
        17, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico17Class& e) {
            e.AnuncioID = pAnuncioID;
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
            e.Imagem = std::make_unique<TImagemClass>();
            // The photo goes out as given, with its content and mime type; no local row is written
            // here.
            e.Imagem->conteudo = pFoto;
            e.Imagem->mimetype = pTipoFoto;
        },
        [&](TRetornoServico17Class& r) { resultado = r.Retorno; });
    return resultado;
}

QString TICarrosMetodosClass::ICarrosServico18(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                               int pAnuncioID, int pImagemID) {
    QString resultado;
    ExecutaServico<TEnvioServico18Class, TRetornoServico18Class>(
        18, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico18Class& e) {
            e.AnuncioID = pAnuncioID;
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
            e.ImagemID = pImagemID;
        },
        [&](TRetornoServico18Class& r) {
            resultado = r.Retorno;
            // Only the answer "true" deletes the local photo row for this ad and image id.
            if (r.Retorno == QLatin1String("true"))
                ExecutaDML(QStringLiteral("delete from ICA_ANUNCIO_FOTO where ID_ANUNCIO = ") + N(pAnuncioID) +
                           QStringLiteral(" and   ID_FOTO    = ") + N(pImagemID));
        });
    return resultado;
}

QString TICarrosMetodosClass::ICarrosServico19(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                               const QString& pOrdem, int pAnuncioID) {
    QString resultado;
    ExecutaServico<TEnvioServico19Class, TRetornoServico19Class>(
        19, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico19Class& e) {
            e.AnuncioID = pAnuncioID;
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
            // The order text is sent unchanged, and the raw answer is returned; nothing local
            // changes.
            e.Ordem = pOrdem;
        },
        [&](TRetornoServico19Class& r) { resultado = r.Retorno; });
    return resultado;
}

} // namespace icarros
