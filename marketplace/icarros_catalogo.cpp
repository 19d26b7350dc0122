// The credentials and catalogue services of the marketplace client (services 0 to 10).

#include "marketplace/icarros_metodos.h"

#include "marketplace/icarros_module.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/sql_builders.h"

namespace icarros {

namespace {

// Formats a 32-bit integer as decimal text for splicing into SQL, for example 42 becomes "42".
QString Numero(qint32 valor) {
    return QString::number(valor);
}

// " where ID = <id>" closing every catalogue UPDATE.
QString OndeId(qint32 id) {
    // OndeId(7) gives " where ID = 7". The leading space lets it follow a set clause directly.
    return QStringLiteral(" where ID = ") + Numero(id);
}

// The UPDATE of a table whose only other column is NOME.
QString AtualizaNome(const char* tabela, const QString& nome, qint32 id) {
    // AtualizaNome("ICA_COR", nome, 3) yields "update ICA_COR  set NOME = ", then the name passed
    // through rtl::QuotedStr, then " where ID = 3". It serves colours, fuels, transmissions and
    // makes.
    return QStringLiteral("update ") + QLatin1String(tabela) + QStringLiteral("  set NOME = ") + rtl::QuotedStr(nome) +
           OndeId(id);
}

// Fills the ID and NOME columns of a new row from the item's id and nome. It is the whole insert
// for name-only tables, and services 3 and 6 reuse it before adding their extra columns.
template <class TItem> void InsereIdNome(TInsert& insert, const TItem& item) {
    insert.AddCampo(QStringLiteral("ID"), item.id);
    insert.AddCampo(QStringLiteral("NOME"), item.nome);
}

// Boolean flags are stored as the single letters S or N.
QString SimNao(bool valor) {
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

// The segment a make was stored for (service 5 appends it to the make's name).
QString SegmentoDaMarca(const QString& nome) {
    // MOTO is tested first, so a name containing both words counts as MOTO. A name with neither
    // word, including one stored without a segment suffix, falls through to CAMINHAO. For example,
    // "HONDA - MOTO" gives MOTO.
    if (nome.contains(QLatin1String("MOTO"))) return QStringLiteral("MOTO");
    if (nome.contains(QLatin1String("CARRO"))) return QStringLiteral("CARRO");
    return QStringLiteral("CAMINHAO");
}

} // namespace

// Only the new address is sent, and the empty reply handler ignores whatever comes back.
void TICarrosMetodosClass::ICarrosServico0(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                           const QString& pNovoEndereco) {
    ExecutaServico<TEnvioServico0Class, TRetornoServico0Class>(
        0, pSQLConnection, pEmpresa, pRevenda, [&](TEnvioServico0Class& e) { e.NovoEndereco = pNovoEndereco; },
        [](TRetornoServico0Class&) {});
}

// resultado is set only inside the reply handler. A reply without Status throws rather than
// leaving the result empty.
std::optional<QString> TICarrosMetodosClass::ICarrosServico1(dal::TSQLConnection* pSQLConnection, int pEmpresa,
                                                             int pRevenda, const QString& pPassword,
                                                             const QString& pUsername, const QString& pPasswordF,
                                                             const QString& pUsernameF) {
    std::optional<QString> resultado;
    ExecutaServico<TEnvioServico1Class, TRetornoServico1Class>(
        1, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico1Class& e) {
            // A fresh credentials object is built on each call. The CNPJ lookup reads the members
            // Empresa and Revenda, not the pEmpresa and pRevenda parameters.
            e.Credenciais = std::make_unique<TCredenciaisClass>();
            e.Credenciais->CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.Credenciais->Password = pPassword;
            e.Credenciais->Username = pUsername;
            e.Credenciais->PasswordF = pPasswordF;
            e.Credenciais->UsernameF = pUsernameF;
        },
        [&](TRetornoServico1Class& r) {
            // A missing Status is an error, because the caller's result is its Descricao.
            if (!r.Status) throw rtl::Exception(QStringLiteral("A resposta do iCarros não trouxe o Status."));
            resultado = r.Status->Descricao;
        });
    return resultado;
}

void TICarrosMetodosClass::ICarrosServico2(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    ExecutaServico<TEnvioServico2Class, TRetornoServico2Class>(
        2, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico2Class& e) { e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda); },
        [&](TRetornoServico2Class& r) {
            // MesclaCatalogo receives five things: the reply's list, the query of the rows already
            // stored, the target table, a builder of the UPDATE text for one item and a filler of
            // the insert fields for one item. Colours have only ID and NOME, so the shared helpers
            // cover both kinds of write.
            MesclaCatalogo<TCoresClass>(
                r.Cores, QStringLiteral("select ID, NOME from ICA_COR"), QStringLiteral("ICA_COR"),
                [](const TCoresClass& i) { return AtualizaNome("ICA_COR", i.nome, i.id); }, InsereIdNome<TCoresClass>);
        });
}

void TICarrosMetodosClass::ICarrosServico3(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                           const QString& pSegmento) {
    ExecutaServico<TEnvioServico3Class, TRetornoServico3Class>(
        3, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico3Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.Segmento = pSegmento;
        },
        [&](TRetornoServico3Class& r) {
            MesclaCatalogo<TAcessoriosClass>(
                r.Acessorios, QStringLiteral("select ID, NOME from ICA_ACESSORIO"), QStringLiteral("ICA_ACESSORIO"),
                [](const TAcessoriosClass& i) {
                    // The availability letter is wrapped in apostrophes by hand; SimNao only ever
                    // returns S or N. For item 12 that is available, the statement ends with ",
                    // DISPONIVEL_CATALOGO = 'S' where ID = 12".
                    return QStringLiteral("update ICA_ACESSORIO  set NOME = ") + rtl::QuotedStr(i.nome) +
                           QStringLiteral(", DISPONIVEL_CATALOGO = '") + SimNao(i.disponivelCatalogo) +
                           QLatin1Char('\'') + OndeId(i.id);
                },
                [](TInsert& insert, const TAcessoriosClass& i) {
                    // The insert takes the bare letter through AddCampo, with no hand quoting, so
                    // both paths store the same S or N.
                    InsereIdNome(insert, i);
                    insert.AddCampo(QStringLiteral("DISPONIVEL_CATALOGO"), SimNao(i.disponivelCatalogo));
                });
        });
}

void TICarrosMetodosClass::ICarrosServico4(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    ExecutaServico<TEnvioServico4Class, TRetornoServico4Class>(
        4, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico4Class& e) { e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda); },
        [&](TRetornoServico4Class& r) {
            // Fuels are merged like colours, through the name-only UPDATE and insert helpers.
            MesclaCatalogo<TCombustiveisClass>(
                r.Combustiveis, QStringLiteral("select ID, NOME from ICA_COMBUSTIVEL"),
                QStringLiteral("ICA_COMBUSTIVEL"),
                [](const TCombustiveisClass& i) { return AtualizaNome("ICA_COMBUSTIVEL", i.nome, i.id); },
                InsereIdNome<TCombustiveisClass>);
        });
}

void TICarrosMetodosClass::ICarrosServico5(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                           const QString& pSegmento) {
    // For segment MOTO the suffix is " - MOTO", so a make named HONDA is stored as "HONDA - MOTO".
    // Service 8 later reads that stored name back through SegmentoDaMarca.
    const QString sufixo = QStringLiteral(" - ") + pSegmento;
    ExecutaServico<TEnvioServico5Class, TRetornoServico5Class>(
        5, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico5Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.Segmento = pSegmento;
        },
        [&](TRetornoServico5Class& r) {
            MesclaCatalogo<TMarcasClass>(
                r.Marcas, QStringLiteral("select ID, NOME from ICA_MARCA"), QStringLiteral("ICA_MARCA"),
                [&](const TMarcasClass& i) { return AtualizaNome("ICA_MARCA", i.nome + sufixo, i.id); },
                [&](TInsert& insert, const TMarcasClass& i) {
                    // InsereIdNome is not used here because NOME must carry the same suffix as the
                    // UPDATE. Otherwise inserted and updated makes would be named differently.
                    insert.AddCampo(QStringLiteral("ID"), i.id);
                    insert.AddCampo(QStringLiteral("NOME"), i.nome + sufixo);
                });
        });
}

void TICarrosMetodosClass::ICarrosServico6(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                           const QString& pSegmento) {
    ExecutaServico<TEnvioServico6Class, TRetornoServico6Class>(
        6, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico6Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.Segmento = pSegmento;
        },
        [&](TRetornoServico6Class& r) {
            // Models keep their make's ID in ID_MARCA, and the UPDATE rewrites it along with the
            // name.
            MesclaCatalogo<TModelosClass>(
                r.Modelos, QStringLiteral("select ID, NOME, ID_MARCA from ICA_MODELO"), QStringLiteral("ICA_MODELO"),
                [](const TModelosClass& i) {
                    return QStringLiteral("update ICA_MODELO  set NOME = ") + rtl::QuotedStr(i.nome) +
                           QStringLiteral(" ,   ID_MARCA = ") + Numero(i.marcaId) + OndeId(i.id);
                },
                [](TInsert& insert, const TModelosClass& i) {
                    InsereIdNome(insert, i);
                    insert.AddCampo(QStringLiteral("ID_MARCA"), i.marcaId);
                });
        });
}

void TICarrosMetodosClass::ICarrosServico7(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    ExecutaServico<TEnvioServico7Class, TRetornoServico7Class>(
        7, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico7Class& e) { e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda); },
        [&](TRetornoServico7Class& r) {
            // Transmissions are merged like colours, through the name-only helpers.
            MesclaCatalogo<TTransmissoesClass>(
                r.Transmissoes, QStringLiteral("select ID, NOME from ICA_TRANSMISSAO"),
                QStringLiteral("ICA_TRANSMISSAO"),
                [](const TTransmissoesClass& i) { return AtualizaNome("ICA_TRANSMISSAO", i.nome, i.id); },
                InsereIdNome<TTransmissoesClass>);
        });
}

// The versions come make by make through the module's own versions function; an error names the last
// statement built.
void TICarrosMetodosClass::ICarrosServico8(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    // ultimo always holds the most recent SQL text built, so the catch below can report which
    // statement was in play. It is still empty if the failure comes before the first query.
    QString ultimo;
    try {
        // When IniciaServico refuses, the method returns quietly without sending anything.
        if (!IniciaServico(pSQLConnection, pEmpresa, pRevenda)) return;
        // One request object and one reply object serve every make. Only MarcaID and Segmento
        // change per pass, and Versoes is cleared before each parse so the list holds only the
        // current make's reply.
        const auto envio = std::make_unique<TEnvioServico8Class>();
        const auto retorno = std::make_unique<TRetornoServico8Class>();
        envio->CNPJ = BuscaCNPJRevenda(Empresa, Revenda);

        ultimo = QStringLiteral("select ID, NOME from ICA_MARCA");
        // Makes are walked on sdsAux1 while versions use sdsAux2, so the inner query never moves
        // the outer cursor.
        dal::TSQLDataSet& marcas = *sdsAux1;
        AbreConsulta(marcas, ultimo);
        // An empty ICA_MARCA means service 5 has not loaded the makes yet. The exception is caught
        // below and reported through Falha.
        if (marcas.IsEmpty())
            throw rtl::Exception(QStringLiteral("É necessário realizar primeiro a carga das Marcas do iCarros. "
                                                "Faça isso no cadastro de Famílias."));
        for (marcas.First(); !marcas.Eof(); marcas.Next()) {
            envio->MarcaID = marcas.FieldByName(QStringLiteral("ID"))->AsInteger();
            envio->Segmento = SegmentoDaMarca(marcas.FieldByName(QStringLiteral("NOME"))->AsString());
            // The request and reply text are kept in the members sPvEnvio and sPvRetorno, so after
            // a failure they hold the last make's exchange.
            sPvEnvio = envio->AsJSON(false, false);
            // An empty optional from ModuloVersoes stops the whole service with an exception, so
            // the remaining makes are skipped.
            const std::optional<QString> resposta = ModuloVersoes(sPvEnvio);
            if (!resposta) throw rtl::Exception(QStringLiteral("Falha ao buscar versões de veículos."));
            sPvRetorno = *resposta;
            retorno->Versoes.clear();
            retorno->AssignFromJSON(sPvRetorno);

            // sdsAux2 is reopened for each make and closed after its versions, so each make's
            // merge works from a fresh read of ICA_VERSAO.
            AbreConsulta(*sdsAux2, QStringLiteral("select ID, ID_MARCA, ID_MODELO, NOME,       ANO_INICIAL, "
                                                  "ANO_FINAL from ICA_VERSAO"));
            for (const auto& v : retorno->Versoes) {
                // Null entries in the reply list are skipped.
                if (!v) continue;
                // Apostrophes in the version name become spaces. For example, O'X is stored as O
                // X, and the cleaned name is used by both the UPDATE and the insert.
                const QString nome = QString(v->Nome).replace(QLatin1Char('\''), QLatin1Char(' '));
                const QString update = QStringLiteral("update ICA_VERSAO  set ID_MARCA    = ") + Numero(v->MarcaId) +
                                       QStringLiteral(" ,   ID_MODELO   = ") + Numero(v->ModeloId) +
                                       QStringLiteral(" ,   NOME        = ") + rtl::QuotedStr(nome) +
                                       QStringLiteral(" ,   ANO_INICIAL = ") + Numero(v->AnoInicial) +
                                       QStringLiteral(" ,   ANO_FINAL   = ") + Numero(v->AnoFinal) + OndeId(v->Id);
                // The row is matched on column ID with value v->Id. The prebuilt UPDATE and the
                // insert filler are the two possible writes. &ultimo lets MesclaLinha leave the
                // statement it runs where Falha will report it.
                MesclaLinha(
                    *sdsAux2, QStringLiteral("ID"), v->Id, update, QStringLiteral("ICA_VERSAO"),
                    [&](TInsert& insert) {
                        insert.AddCampo(QStringLiteral("ID"), v->Id);
                        insert.AddCampo(QStringLiteral("NOME"), nome);
                        insert.AddCampo(QStringLiteral("ID_MARCA"), v->MarcaId);
                        insert.AddCampo(QStringLiteral("ID_MODELO"), v->ModeloId);
                        insert.AddCampo(QStringLiteral("ANO_INICIAL"), v->AnoInicial);
                        insert.AddCampo(QStringLiteral("ANO_FINAL"), v->AnoFinal);
                    },
                    &ultimo);
            }
            sdsAux2->Close();
        }
        marcas.Close();
    } catch (...) {
        // Every exception, of any type, ends here and is reported as a failure of service 8
        // together with the last statement text.
        Falha(8, ultimo);
    }
}

void TICarrosMetodosClass::ICarrosServico9(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    // Only the CNPJ is sent, and the reply is ignored.
    ExecutaServico<TEnvioServico9Class, TRetornoServico9Class>(
        9, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico9Class& e) { e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda); }, [](TRetornoServico9Class&) {});
}

void TICarrosMetodosClass::ICarrosServico10(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, int pAno,
                                            int pKm, double pVersaoID, double& pPrecoFipe, double& pPrecoFipeBrasil,
                                            double& pPrecoMaximoBrasil, double& pPrecoMinimoBrasil,
                                            double& pPrecoMedioBrasil, double& pPrecoFipeUF, double& pPrecoMaximoUF,
                                            double& pPrecoMinimoUF, double& pPrecoMedioUF) {
    ExecutaServico<TEnvioServico10Class, TRetornoServico10Class>(
        10, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico10Class& e) {
            // The state code comes from the member sPvUF, not from a parameter.
            e.Ano = pAno;
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.Km = pKm;
            e.UF = sPvUF;
            e.VersaoID = pVersaoID;
        },
        [&](TRetornoServico10Class& r) {
            // All nine outputs are zeroed first, so a reply without Precos, or with a quotation
            // missing, never leaves the caller's earlier values in place.
            pPrecoFipe = pPrecoFipeBrasil = pPrecoMaximoBrasil = pPrecoMinimoBrasil = pPrecoMedioBrasil = 0;
            pPrecoFipeUF = pPrecoMaximoUF = pPrecoMinimoUF = pPrecoMedioUF = 0;
            if (!r.Precos) return;
            // The top-level FIPE price is read whenever Precos exists, independent of the two
            // regional quotations below.
            pPrecoFipe = r.Precos->precoFipe;
            // A quotation the reply leaves out reads as zeros.
            if (const auto& brasil = r.Precos->cotacaoBrasil) {
                pPrecoFipeBrasil = brasil->precoFipe;
                pPrecoMaximoBrasil = brasil->precoMaximo;
                pPrecoMinimoBrasil = brasil->precoMinimo;
                pPrecoMedioBrasil = brasil->precoMedio;
            }
            if (const auto& uf = r.Precos->cotacaoUF) {
                pPrecoFipeUF = uf->precoFipe;
                pPrecoMaximoUF = uf->precoMaximo;
                pPrecoMinimoUF = uf->precoMinimo;
                pPrecoMedioUF = uf->precoMedio;
            }
        });
}

} // namespace icarros
