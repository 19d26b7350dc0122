// The part lists of the parts-selection client module: the run-time fields of the part list and of the
// alternatives, the promotions read before the part list opens, the part list's calculated step (interstate
// sharing increase, real price, promotion, classification, availability, cost) and the availability and cost
// texts of the lists.
#include "connection/sql_dataset_tarnek.h"
#include "data/general/campos_dinamicos.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Display masks: money and percentages with two decimals, availability with three.
const QString kFormatoValor = QStringLiteral("###,###,##0.00");
const QString kFormatoPercentual = QStringLiteral("###,##0.00");
const QString kFormatoDisponivel = QStringLiteral("###,###,##0.000");

int Inteiro(const TDataSet* ds, const char* campo) {
    return ds->FieldByName(QLatin1String(campo))->AsInteger();
}

// Applies one mask to each listed field the data set has; missing names are skipped.
void Formata(TDataSet* ds, std::initializer_list<const char*> campos, const QString& formato) {
    for (const char* nome : campos)
        if (TField* f = ds->FindField(QLatin1String(nome))) f->DisplayFormat = formato;
}

// The workshop screens ask for what the workshop may take; every other screen for the counter.
QString OpcaoDisponivel() {
    // The same three menu numbers pick OFICINA in TdmGeralBDServer::AtualizaSelPeca, so a change
    // here must also be made there.
    const int menu = Aplicacao->UltimoMenuChamado();
    return menu == 70200 || menu == 70730 || menu == 70780 ? QStringLiteral("OFICINA") : QStringLiteral("BALCAO");
}

} // namespace

// --- run-time fields ----------------------------------------------------------------------------------------

void TdmGeralBD::PreparaCamposPecas() {
    // Alternatives text with company 0 and item 0, opened for its fields only; DISPONIVEL is then
    // added as a calculated field.
    dmGeral->PreparaCamposSds(TdmGeralBDServer::TextoAlternativa(QStringLiteral("0"), QStringLiteral("0")),
                              cdsAlternativa, false);
    // Its displayed text comes from cdsAlternativaDISPONIVELGetText, which cdsAlternativaAfterOpen
    // installs.
    dmGeral->IncluiCampoFloatCalculado(cdsAlternativa, QStringLiteral("DISPONIVEL"), kFormatoValor,
                                       QStringLiteral("Disponível"), 2);

    // Full part-list text with a where clause on item -1, opened for its layout. It brings the
    // placeholder columns DISPONIVEL, TEM_PROMOCAO and PRECO_ACRESCIMO_PARTILHA, which
    // CalculaLinhaSelPeca overwrites.
    dmGeral->PreparaCamposSds(TdmGeralBDServer::TextoSelPeca(QStringLiteral("where PIE.ITEM_ESTOQUE = -1")), cdsSelPeca,
                              false);
    // These five calculated fields are filled for each row by CalculaLinhaSelPeca.
    dmGeral->IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRECO_REAL"), kFormatoValor,
                                       QStringLiteral("Preço Real"), 2);
    dmGeral->IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRC_CUSTO"), kFormatoValor,
                                       QStringLiteral("Preço Custo"), 2);
    dmGeral->IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("GIRO_IDEAL"), kFormatoPercentual,
                                       QStringLiteral("Giro"), 2);
    dmGeral->IncluiCampoFloatCalculado(cdsSelPeca, QStringLiteral("PRAZO_ENTREGA"), QStringLiteral("#####0"),
                                       QStringLiteral("Prazo"), 2);
    dmGeral->IncluiCampoStringCalculado(cdsSelPeca, QStringLiteral("CL_ABC123"), QStringLiteral("CL"), 2);
    using namespace std::placeholders;
    // DISPONIVEL and PRC_CUSTO get text handlers, so what is shown can differ from the stored
    // value; see cdsSelPecaDISPONIVELGetText and cdsSelPecaPRC_CUSTOGetText.
    cdsSelPeca->FieldByName(QStringLiteral("DISPONIVEL"))->OnGetText =
        std::bind(&TdmGeralBD::cdsSelPecaDISPONIVELGetText, this, _1, _2, _3);
    cdsSelPeca->FieldByName(QStringLiteral("PRC_CUSTO"))->OnGetText =
        std::bind(&TdmGeralBD::cdsSelPecaPRC_CUSTOGetText, this, _1, _2, _3);
}

// --- part list ----------------------------------------------------------------------------------------------

void TdmGeralBD::cdsSelPecaBeforeOpen(TDataSet* DataSet) {
    cdsPadraoBeforeOpen(DataSet);
    // Both promotion lists are rebuilt at each open, so a reopen picks up promotions that started
    // or ended in the meantime.
    Promocoes.clear();
    Validades.clear();
    const QString banco = Aplicacao->BancoDados();
    // Uses the processing date, not the clock date, rendered as a date literal for the session's
    // database and pasted into the text.
    const QString hoje = DataPSql(banco, Aplicacao->DataProcessamento());
    sdsItensPromo->Close();
    // A promotion is current when DTA_INICIO <= date <= DTA_FIM, with both ends included, for the
    // session company and REVENDA.
    sdsItensPromo->CommandText =
        QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO where EMPRESA = ") +
        rtl::IntToStr(Aplicacao->Empresa()) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(Aplicacao->Revenda()) +
        QStringLiteral(" and DTA_INICIO <= ") + hoje + QStringLiteral(" and DTA_FIM >= ") + hoje;
    sdsItensPromo->Open();
    for (sdsItensPromo->First(); !sdsItensPromo->Eof(); sdsItensPromo->Next()) {
        // A promotion counts only when EncontrouCampo finds sPbDeptoPromo in its
        // DEPARTAMENTOS_VALIDADE.
        const bool valida = dmGeral->EncontrouCampo(
            sdsItensPromo->FieldByName(QStringLiteral("DEPARTAMENTOS_VALIDADE"))->AsString(), sPbDeptoPromo);
        // Validades gets S or N for every current promotion, in query order, while Promocoes keeps
        // the numbers of the valid ones only. Their indexes therefore do not line up.
        Validades.append(valida ? QStringLiteral("S") : QStringLiteral("N"));
        if (valida) Promocoes.append(sdsItensPromo->FieldByName(QStringLiteral("PROMOCAO"))->AsString());
    }
    sdsItensPromo->Close();
}

void TdmGeralBD::cdsSelPecaAfterOpen(TDataSet* DataSet) {
    // Caption and width for each column. PRECO and PRECO_REAL share the caption Preço, and any
    // column the opened text lacks is skipped.
    const struct {
        const char* Campo;
        const char* Rotulo;
        int Largura;
    } colunas[] = {{"ITEM_ESTOQUE_PUB", "Item Estoque", 22},
                   {"DES_ITEM_ESTOQUE", "Descrição", 40},
                   {"UNIDADE_MEDIDA", "UM", 3},
                   {"PRECO", "Preço", 15},
                   {"PRECO_REAL", "Preço", 15},
                   {"ITEM_ESTOQUE_SUBSTITUTO", "Substituto", 10},
                   {"ITEM_PUB_REFERENCIADO", "Item Alternativo", 22}};
    for (const auto& c : colunas) {
        if (TField* f = DataSet->FindField(QLatin1String(c.Campo))) {
            f->SetDisplayLabel(QString::fromUtf8(c.Rotulo));
            f->DisplayWidth = c.Largura;
        }
    }
    Formata(DataSet, {"PRECO", "PRECO_REAL", "DISPONIVEL", "PRECO_GARANTIA", "PRECO_A_VISTA"}, kFormatoValor);
    // PRECO_ALTERNATIVO and PRECO_ACRESCIMO_PARTILHA take the percentage mask, which differs from
    // the money mask only in its width.
    Formata(DataSet, {"PCT_DESCONTO", "PCT_DESCONTO_VENDA", "PRECO_ALTERNATIVO", "MVA", "PRECO_ACRESCIMO_PARTILHA"},
            kFormatoPercentual);
}

// A row's reads share one transaction (unless the caller holds one): a transaction per statement would cost
// the database a header write each, several times per painted part.
void TdmGeralBD::cdsSelPecaCalcFields(TDataSet* DataSet) {
    // Without a connection the row is still calculated, only without the shared transaction.
    TSQLConnection* conexao = conexao_ ? conexao_->SQLConnection : nullptr;
    if (!conexao) {
        CalculaLinhaSelPeca(DataSet);
        return;
    }
    RunInTransaction(conexao, [&] { CalculaLinhaSelPeca(DataSet); });
}

void TdmGeralBD::CalculaLinhaSelPeca(TDataSet* DataSet) {
    // dPvPrecoCusto and iPvItemEstoque are members. The item is remembered so that
    // cdsSelPecaDISPONIVELGetText can reuse the availability computed for this row instead of
    // asking again.
    dPvPrecoCusto = 0;
    iPvItemEstoque = Inteiro(DataSet, "ITEM_ESTOQUE");
    double preco = DataSet->FieldByName(QStringLiteral("PRECO"))->AsFloat();

    // A sale to another state with the purchaser present (or at home) carries the interstate sharing increase.
    const int presenca = iPbIndicadorPresenca;
    // Only presence indicators 2, 3 and 9 qualify, and a client in the dealer's own state never
    // does.
    if (sPbUFCLiente != Aplicacao->UFRevenda() && (presenca == 2 || presenca == 3 || presenca == 9)) {
        const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
        // The check below treats a CFOP of -1 as none found.
        const int cfop = dmGeral->RetornaCFO(empresa, revenda, Aplicacao->UFRevenda(), sPbTipoTransacao,
                                             Aplicacao->Codigo_do_Cliente(), Inteiro(DataSet, "CODIGO_TRIBUTACAO_S"),
                                             QLatin1Char('P'), QString(), QString(), 0);
        sdsAux->Close();
        sdsAux->CommandText =
            QStringLiteral("select IDENT_DESTINO from FAT_CODFISCAL_OPERACAO where EMPRESA = %1 and REVENDA = %2"
                           " and CODFISCAL_OPERACAO = %3")
                .arg(empresa)
                .arg(revenda)
                .arg(cfop);
        sdsAux->Open();
        // When there is no fiscal-operation row, destino stays empty and fails the check below.
        const QString destino = sdsAux->IsEmpty() ? QString() : sdsAux->Fields()[0]->AsString();
        sdsAux->Close();
        // The increase needs both a real CFOP and a destination identifier of 2 or 3.
        if (cfop != -1 && (destino == QLatin1String("2") || destino == QLatin1String("3"))) {
            double percentual = 0;
            // percentual stays 0 when no state row matches, and then no increase applies.
            RetornaPercAcrePartilha(cfop, sPbUFCLiente, percentual);
            if (percentual > 0) {
                // For PRECO 200 and 5 percent: 200 + 0.05 * 200 = 210. The increased price, not
                // the percentage, is stored in PRECO_ACRESCIMO_PARTILHA and carried into
                // AtualizaSelPeca.
                preco = preco + percentual / 100 * preco;
                DataSet->FieldByName(QStringLiteral("PRECO_ACRESCIMO_PARTILHA"))->SetAsFloat(preco);
            }
        }
    }

    // pPreco is false, so AtualizaSelPeca also computes the price, promotion, availability and
    // cost. Promocoes goes as one newline-joined text, which is split again on line breaks there.
    double giro = 0, precoReal = 0;
    int prazo = 0;
    QString classe, temPromocao;
    // The members dPvPrecoCusto and dPvDisponivel receive the cost and availability directly, and
    // the text handlers later read them.
    AtualizaSelPeca(giro, precoReal, dPvPrecoCusto, dPvDisponivel, prazo, classe, temPromocao, iPvItemEstoque,
                    Inteiro(DataSet, "ITEM_ESTOQUE_SUBSTITUTO"), false, sPbValorizacao,
                    Promocoes.join(QLatin1Char('\n')), dPbPctPolitica1Gar, dPbPctPolitica2Gar, dPbPctPolitica3Gar,
                    dPbPctPolitica4Gar, preco);

    // Each of the seven outputs is written for every row.
    DataSet->FieldByName(QStringLiteral("GIRO_IDEAL"))->SetAsFloat(giro);
    DataSet->FieldByName(QStringLiteral("PRAZO_ENTREGA"))->SetAsFloat(prazo);
    DataSet->FieldByName(QStringLiteral("CL_ABC123"))->SetAsString(classe);
    DataSet->FieldByName(QStringLiteral("PRECO_REAL"))->SetAsFloat(precoReal);
    DataSet->FieldByName(QStringLiteral("TEM_PROMOCAO"))->SetAsString(temPromocao);
    DataSet->FieldByName(QStringLiteral("DISPONIVEL"))->SetAsFloat(dPvDisponivel);
    DataSet->FieldByName(QStringLiteral("PRC_CUSTO"))->SetAsFloat(dPvPrecoCusto);
}

// --- the other lists ------------------------------------------------------------------------------------------

void TdmGeralBD::cdsRevendaAfterOpen(TDataSet* DataSet) {
    using namespace std::placeholders;
    // FindField guards the binding, so a list without DISPONIVEL opens unchanged.
    if (TField* f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = std::bind(&TdmGeralBD::cdsRevendaDISPONIVELGetText, this, _1, _2, _3);
}

void TdmGeralBD::cdsAlternativaAfterOpen(TDataSet* DataSet) {
    using namespace std::placeholders;
    // Same binding for the alternatives, whose handler asks about the referenced item.
    if (TField* f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = std::bind(&TdmGeralBD::cdsAlternativaDISPONIVELGetText, this, _1, _2, _3);
}

void TdmGeralBD::cdsKitConAfterOpen(TDataSet* DataSet) {
    using namespace std::placeholders;
    if (TField* f = DataSet->FindField(QStringLiteral("DISPONIVEL")))
        f->OnGetText = std::bind(&TdmGeralBD::cdsKitConDISPONIVELGetText, this, _1, _2, _3);
}

void TdmGeralBD::cdsDetPecaAfterOpen(TDataSet* DataSet) {
    Formata(DataSet, {"QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA", "QTD_VENDA_FUTURA"}, kFormatoValor);
}

// --- availability and cost texts ---------------------------------------------------------------------------

double TdmGeralBD::Disponivel(int empresa, int revenda, int item, const QString& opcao) {
    // Asks MovimentaItem for the DISPONIVEL movement of one item under the given option, once for
    // each text request.
    return dmGeral->MovimentaItem(empresa, revenda, item, QStringLiteral("DISPONIVEL"), opcao, 0);
}

void TdmGeralBD::TextoDisponivel(double disponivel, QString& Text) {
    // Negative availability shows as 0,000, so -2 reads 0,000. Zero and positive values use the
    // three-decimal mask.
    Text = disponivel < 0 ? QStringLiteral("0,000") : rtl::FormatFloat(kFormatoDisponivel, disponivel);
}

void TdmGeralBD::cdsRevendaDISPONIVELGetText(TField* Sender, QString& Text, bool) {
    const TDataSet* ds = Sender->DataSet();
    // Uses the row's own company and dealer and always the counter option, whatever screen is
    // open.
    TextoDisponivel(Disponivel(Inteiro(ds, "EMPRESA"), Inteiro(ds, "REVENDA"), Inteiro(ds, "ITEM_ESTOQUE"),
                               QStringLiteral("BALCAO")),
                    Text);
}

void TdmGeralBD::cdsAlternativaDISPONIVELGetText(TField* Sender, QString& Text, bool) {
    const TDataSet* ds = Sender->DataSet();
    // Gives the availability of the alternative item, ITEM_ESTOQUE_REFERENCIADO, not of the part
    // it stands in for.
    TextoDisponivel(Disponivel(Inteiro(ds, "EMPRESA"), Inteiro(ds, "REVENDA"), Inteiro(ds, "ITEM_ESTOQUE_REFERENCIADO"),
                               QStringLiteral("BALCAO")),
                    Text);
}

void TdmGeralBD::cdsKitConDISPONIVELGetText(TField* Sender, QString& Text, bool) {
    const TDataSet* ds = Sender->DataSet();
    // The kit text has no REVENDA column, so the session dealer is used together with the kit
    // row's company.
    TextoDisponivel(Disponivel(Inteiro(ds, "PK_EMPRESA"), Aplicacao->Revenda(), Inteiro(ds, "IE_ITEM_ESTOQUE"),
                               QStringLiteral("BALCAO")),
                    Text);
}

void TdmGeralBD::cdsSelPecaDISPONIVELGetText(TField* Sender, QString& Text, bool) {
    const int item = Inteiro(Sender->DataSet(), "ITEM_ESTOQUE");
    // On a cache hit, the row just calculated supplies the value. Clearing iPvItemEstoque makes
    // any later request for this item ask again, and unlike TextoDisponivel, a negative value is
    // shown as it is.
    if (item == iPvItemEstoque) {
        Text = rtl::FormatFloat(kFormatoDisponivel, dPvDisponivel);
        iPvItemEstoque = 0;
        return;
    }
    // Otherwise uses the session company and dealer with the option of the current screen.
    Text = rtl::FormatFloat(kFormatoDisponivel,
                            Disponivel(Aplicacao->Empresa(), Aplicacao->Revenda(), item, OpcaoDisponivel()));
}

void TdmGeralBD::cdsSelPecaPRC_CUSTOGetText(TField* Sender, QString& Text, bool) {
    const double custo = Sender->AsFloat();
    // A zero or negative cost shows as 0,00.
    Text = custo > 0 ? rtl::FormatFloat(kFormatoValor, custo) : QStringLiteral("0,00");
}
