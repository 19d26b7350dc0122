// The invoice steps of the stock movement: what is done once per invoice before the lines, the walk of the
// lines and the end.

#include "data/billing/dm_peca_server.h"
#include "session/aplicacao.h"
#include "session/dados_gerais_sessao.h"
#include "utilities/zubo_utils.h"

namespace {

QString PrimeiraLetra(const QString& texto) {
    return texto.trimmed().left(1);
}

} // namespace

// 1. The operation letter, the session's user and the connection of every work data set.
void TdmPecaServer::Preparacao(TContextoMovimento& m) {
    // Only the letters N, C and E are accepted; any other letter, an empty one included, throws
    // before any data set is closed or reconnected.
    if (m.Operacao != QLatin1String("N") && m.Operacao != QLatin1String("C") && m.Operacao != QLatin1String("E"))
        throw rtl::Exception(
            QStringLiteral("Operação [%1] não definida para a movimentação de estoque.").arg(m.Operacao));
    // Without an application object the movement runs with user 0.
    m.Usuario = Aplicacao ? Aplicacao->Usuario() : 0;
    // This is the default committed column; Indicadores replaces it with QTD_COMPROMETIDA only for
    // a partner order whose parameter is 1.
    m.ColunaComprometida = QStringLiteral("QTD_CONFERENCIA");
    // The three shared data sets are closed so that no result of an earlier invoice stays open
    // when their connection is switched below.
    sdsAuxMensagem->Close();
    sdsAux2Mensagem->Close();
    sdsTrNF01->Close();
    // Every statement of the movement runs on the caller's connection, inside the movement's transaction.
    for (dal::TSQLDataSet* sds : ComponentsOf<dal::TSQLDataSet>())
        sds->SetSQLConnection(m.Conexao);
}

// 2. Repurchase, partner-order, pending-commitment and warranty-order flags.
void TdmPecaServer::Indicadores(TContextoMovimento& m) {
    // The exit-invoice key condition already carries its " where ", so each repurchase and partner
    // query is just the column list plus this text.
    const QString saida = QStringLiteral(" where ") + ChavesNotaSaida(m);
    const QString revenda = QStringLiteral(" where EMPRESA = %1 and REVENDA = %2").arg(m.Empresa).arg(m.Revenda);
    // Each of these three flags is true as soon as any row matches; the selected column itself is
    // never read.
    Abre(sdsAuxMensagem, QStringLiteral("select NUMERO_ORDEM_RETORNO from GMC_RECOMPRA") + saida);
    m.RecompraGMC = !sdsAuxMensagem->IsEmpty();
    Abre(sdsAuxMensagem, QStringLiteral("select NUMERO_ORDEM_RETORNO from MBB_RECOMPRA") + saida);
    m.RecompraMBB = !sdsAuxMensagem->IsEmpty();
    Abre(sdsAuxMensagem, QStringLiteral("select PEDIDO from CUM_PARTNET") + saida);
    m.PedidoParceiro = !sdsAuxMensagem->IsEmpty();
    // The dealership's parameter is read only for a partner order, and only the value 1 switches
    // the committed column; a missing row keeps QTD_CONFERENCIA.
    if (m.PedidoParceiro) {
        Abre(sdsAuxMensagem, QStringLiteral("select QTD_CONTROLE_SALDO_ITENS from CUM_PARAMETRO") + revenda);
        if (!sdsAuxMensagem->IsEmpty() &&
            sdsAuxMensagem->FieldByName(QStringLiteral("QTD_CONTROLE_SALDO_ITENS"))->AsInteger() == 1)
            m.ColunaComprometida = QStringLiteral("QTD_COMPROMETIDA");
    }
    // A missing parameter row counts as "not S", so pending items are not committed.
    Abre(sdsAuxMensagem, QStringLiteral("select COMPROMETE_ITEM_PENDENTE from PEC_PARAMETRO") + revenda);
    m.ComprometePendente =
        !sdsAuxMensagem->IsEmpty() &&
        sdsAuxMensagem->FieldByName(QStringLiteral("COMPROMETE_ITEM_PENDENTE"))->AsString() == QLatin1String("S");
    // The brand and the own customer are those of the invoice's dealership.
    Abre(sdsAuxMensagem, QStringLiteral("select MARCA, CLIENTE from GER_REVENDA") + revenda);
    // Without a dealership row, Marca and ClienteRevenda keep the values the context already held.
    if (!sdsAuxMensagem->IsEmpty()) {
        m.Marca = sdsAuxMensagem->FieldByName(QStringLiteral("MARCA"))->AsString().trimmed();
        m.ClienteRevenda = sdsAuxMensagem->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
    }
    // The flag defaults to "N" and takes the stored NOVA_GARANTIA only for the brand RENA with a
    // parameter row; the line steps compare it with "S".
    m.PedidoGarantia = QStringLiteral("N");
    // Marca was trimmed when read, so a padded brand code still matches.
    if (m.Marca == QLatin1String("RENA")) {
        Abre(sdsAuxMensagem, QStringLiteral("select NOVA_GARANTIA from REN_PARAMETRO") + revenda);
        if (!sdsAuxMensagem->IsEmpty())
            m.PedidoGarantia = sdsAuxMensagem->FieldByName(QStringLiteral("NOVA_GARANTIA"))->AsString();
    }
}

// 3. The header with its transaction type and receiving dealership, the start moment, the department's
// identification and the date literals.
void TdmPecaServer::Capa(TContextoMovimento& m) {
    // REVENDA_DESTINO is the highest dealership of the same company whose own customer is the
    // invoice's customer, so it is only filled for a transfer to one of the group's dealerships.
    Abre(sdsTrNF01,
         QStringLiteral("select FMC.USUARIO, FMC.FATOPERACAO_ORIGINAL, FMC.DEPARTAMENTO, FMC.DTA_DOCUMENTO, "
                        "FMC.DTA_ENTRADA_SAIDA, FMC.CONTATO, FMC.CLIENTE, FMC.ENCOMENDA_ENTREGA_FUTURA, "
                        "FMC.ENCOMENDA_VENDA_FUTURA, FMC.EMPRESA_ORIGINAL_TRANS, FMC.REVENDA_ORIGINAL_TRANS, "
                        "FMC.OPERACAO_ORIGINAL_TRANS, FTT.TIPO, FTT.SUBTIPO_TRANSACAO, FTT.NOTA_ORDEM, "
                        "(select max(GR.REVENDA) from GER_REVENDA GR where GR.EMPRESA = FMC.EMPRESA and "
                        "GR.CLIENTE = FMC.CLIENTE) REVENDA_DESTINO, FMC.DTA_PROCESSAMENTO "
                        "from FAT_MOVIMENTO_CAPA FMC, FAT_TIPO_TRANSACAO FTT "
                        "where FMC.TIPO_TRANSACAO = FTT.TIPO_TRANSACAO and ") +
             ChavesNota(m, QStringLiteral("FMC.")));
    // A missing header stops the whole movement before any context field is set.
    if (sdsTrNF01->IsEmpty())
        throw rtl::Exception(QStringLiteral("Nota fiscal [%1] não encontrada.").arg(m.NumeroNota));
    // Every read below, the date lambda included, uses the current row of sdsTrNF01, so that data
    // set must stay open until the end of this method.
    auto campo = [this](const char* nome) { return sdsTrNF01->FieldByName(QLatin1String(nome)); };
    m.UsuarioCapa = campo("USUARIO")->AsInteger();
    m.FatOperacaoOriginal = campo("FATOPERACAO_ORIGINAL")->AsInteger();
    // The department is kept as a raw value so that a null column can be told apart from
    // department 0 further down.
    m.Departamento = campo("DEPARTAMENTO")->Value();
    m.DtaDocumento = campo("DTA_DOCUMENTO")->AsDateTime();
    m.DtaEntradaSaida = campo("DTA_ENTRADA_SAIDA")->AsDateTime();
    m.DtaProcessamentoCapa = campo("DTA_PROCESSAMENTO")->AsDateTime();
    m.Contato = campo("CONTATO")->AsInteger();
    m.Cliente = campo("CLIENTE")->AsInteger();
    m.EncomendaEntregaFutura = campo("ENCOMENDA_ENTREGA_FUTURA")->AsString();
    m.EncomendaVendaFutura = campo("ENCOMENDA_VENDA_FUTURA")->AsString();
    m.EmpresaOriginalTrans = campo("EMPRESA_ORIGINAL_TRANS")->AsInteger();
    m.RevendaOriginalTrans = campo("REVENDA_ORIGINAL_TRANS")->AsInteger();
    m.OperacaoOriginalTrans = campo("OPERACAO_ORIGINAL_TRANS")->AsInteger();
    // The kind and subtype are reduced to one trimmed letter, e.g. " D " becomes "D", so later
    // comparisons with single letters hold.
    m.Tipo = PrimeiraLetra(campo("TIPO")->AsString());
    m.Subtipo = PrimeiraLetra(campo("SUBTIPO_TRANSACAO")->AsString());
    m.NotaOrdem = campo("NOTA_ORDEM")->AsString();
    m.RevendaDestino = campo("REVENDA_DESTINO")->AsInteger();

    // The workstation's moment in the dealer's time zone (the program's clock when no general module runs).
    m.MomentoInicio = DadosGeraisSessaoDefinidos() && Aplicacao ? Aplicacao->DataHora(false, true) : rtl::Now();
    // The identification is looked up only for a non-null department; when no department row
    // exists, IdentificacaoDepartamento is left as it was.
    if (!m.Departamento.isNull()) {
        Abre(sdsAuxMensagem, QStringLiteral("select IDENTIFICACAO from GER_DEPARTAMENTO where EMPRESA = %1 and "
                                            "REVENDA = %2 and DEPARTAMENTO = %3")
                                 .arg(m.Empresa)
                                 .arg(m.Revenda)
                                 .arg(m.Departamento.toInt()));
        if (!sdsAuxMensagem->IsEmpty())
            m.IdentificacaoDepartamento = sdsAuxMensagem->FieldByName(QStringLiteral("IDENTIFICACAO"))->AsString();
    }
    // The null test is made on the header column itself, not on the converted date, so a null
    // column always yields the SQL literal null.
    const auto data = [&](const char* nome, rtl::TDateTime valor) {
        return campo(nome)->IsNull() ? QStringLiteral("null") : DataSql(m, valor);
    };
    m.DataDocumentoSql = data("DTA_DOCUMENTO", m.DtaDocumento);
    m.DataEntradaSaidaSql = data("DTA_ENTRADA_SAIDA", m.DtaEntradaSaida);
    // The processing literals come from the context's MomentoProcessamento, not from the header's
    // DTA_PROCESSAMENTO, and are never null.
    m.DataProcessamentoSql = DataSql(m, m.MomentoProcessamento);
    m.DataHoraProcessamentoSql = DataHoraPSql(m.BancoDados, m.MomentoProcessamento);
}

// 4. The stock sign follows the invoice (out of stock for an exit); the counter sign is the other one. Every
// letter but "N" swaps them, so that a cancellation or deletion moves everything back.
void TdmPecaServer::Sinais(TContextoMovimento& m) {
    // The signs carry their surrounding spaces because they are spliced into SQL expressions;
    // SolicitacaoSemEstoque compares SinalEstoque with exactly " + ".
    const QString menos = QStringLiteral(" - "), mais = QStringLiteral(" + ");
    m.SinalEstoque = m.Saida() ? menos : mais;
    m.SinalContador = m.Saida() ? mais : menos;
    // Example: an exit gives stock " - " and counter " + "; when Postagem() is false they become
    // stock " + " and counter " - ".
    if (!m.Postagem()) std::swap(m.SinalEstoque, m.SinalContador);
}

// 5. The kind and subtype of the invoice a return or a "P" subtype comes from.
void TdmPecaServer::TransacaoOrigem(TContextoMovimento& m) {
    // Only subtypes D and P with a known original operation look for the origin; otherwise
    // TipoOrigem and SubtipoOrigem are not touched.
    if ((m.Subtipo != QLatin1String("D") && m.Subtipo != QLatin1String("P")) || m.FatOperacaoOriginal == 0) return;
    Abre(sdsAuxMensagem, QStringLiteral("select FMC.TIPO_TRANSACAO, FTT.TIPO, FTT.SUBTIPO_TRANSACAO "
                                        "from FAT_MOVIMENTO_CAPA FMC, FAT_TIPO_TRANSACAO FTT "
                                        "where FMC.TIPO_TRANSACAO = FTT.TIPO_TRANSACAO and FMC.EMPRESA = %1 and "
                                        "FMC.REVENDA = %2 and FMC.FATOPERACAO = %3")
                             .arg(m.Empresa)
                             .arg(m.Revenda)
                             .arg(m.FatOperacaoOriginal));
    // When the original header is not found, the origin fields keep their previous values.
    if (sdsAuxMensagem->IsEmpty()) return;
    m.TipoOrigem = PrimeiraLetra(sdsAuxMensagem->FieldByName(QStringLiteral("TIPO"))->AsString());
    m.SubtipoOrigem = PrimeiraLetra(sdsAuxMensagem->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString());
}

// 6. The contact: boutique flag, the vehicle and work order with their link to the invoice, the origin.
void TdmPecaServer::Contato(TContextoMovimento& m) {
    // The contact condition uses the alias OA, so both queries below must name OFI_ATENDIMENTO as
    // OA.
    const QString contato = QStringLiteral("OA.EMPRESA = %1 and OA.REVENDA = %2 and OA.CONTATO = %3")
                                .arg(m.Empresa)
                                .arg(m.Revenda)
                                .arg(m.Contato);
    // The boutique flag is false when the contact has no attendance row.
    Abre(sdsAuxMensagem, QStringLiteral("select OA.CONTATO_BOUTIQUE from OFI_ATENDIMENTO OA where ") + contato);
    m.ContatoBoutique =
        !sdsAuxMensagem->IsEmpty() &&
        sdsAuxMensagem->FieldByName(QStringLiteral("CONTATO_BOUTIQUE"))->AsString() == QLatin1String("S");

    Abre(sdsAuxMensagem, QStringLiteral("select OA.CHASSI, OS.NRO_OS, OA.CONTATO_BOUTIQUE "
                                        "from OFI_ATENDIMENTO OA, OFI_ORDEM_SERVICO OS "
                                        "where OA.EMPRESA = OS.EMPRESA and OA.REVENDA = OS.REVENDA and "
                                        "OA.CONTATO = OS.CONTATO and ") +
                             contato);
    // The first row with a non-blank chassis and a positive work order wins; rows with a blank
    // chassis or no order are skipped.
    for (sdsAuxMensagem->First(); !sdsAuxMensagem->Eof(); sdsAuxMensagem->Next()) {
        const QString chassi = sdsAuxMensagem->FieldByName(QStringLiteral("CHASSI"))->AsString();
        const int os = sdsAuxMensagem->FieldByName(QStringLiteral("NRO_OS"))->AsInteger();
        if (!chassi.trimmed().isEmpty() && os > 0) {
            m.Chassi = chassi;
            m.NroOS = os;
            break;
        }
    }
    // The vehicle record link is written only when a chassis was found above.
    if (!m.Chassi.isEmpty()) {
        const QString vinculo =
            QStringLiteral("CHASSI = %1 and %2 and NRO_OS = %3").arg(Txt(m.Chassi), ChavesNota(m)).arg(m.NroOS);
        Abre(sdsAuxMensagem, QStringLiteral("select CHASSI from OFI_FICHA_MOVIMENTO where ") + vinculo);
        // The link is inserted only when it is absent, so running the movement again for the same
        // invoice adds no duplicate.
        if (sdsAuxMensagem->IsEmpty())
            Executa(sdsTrNF02,
                    QStringLiteral("insert into OFI_FICHA_MOVIMENTO (CHASSI, EMPRESA, REVENDA, "
                                   "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, NRO_OS) "
                                   "values (%1, %2, %3, %4, %5, %6, %7, %8)")
                        .arg(Txt(m.Chassi))
                        .arg(m.Empresa)
                        .arg(m.Revenda)
                        .arg(m.NumeroNota)
                        .arg(Txt(m.Serie), Txt(m.TipoTransacao))
                        .arg(m.Contador)
                        .arg(m.NroOS));
    }
    Abre(sdsAuxMensagem, QStringLiteral("select ORIGEM from CAC_CONTATO where EMPRESA = %1 and REVENDA = %2 and "
                                        "CONTATO = %3")
                             .arg(m.Empresa)
                             .arg(m.Revenda)
                             .arg(m.Contato));
    // With no contact row the origin is an empty string.
    m.OrigemContato =
        sdsAuxMensagem->IsEmpty() ? QString() : sdsAuxMensagem->FieldByName(QStringLiteral("ORIGEM"))->AsString();
}

// 7. A return carries the sellers of the sale it returns (a deletion only removes them).
void TdmPecaServer::VendedoresDevolucao(TContextoMovimento& m) {
    // Only returns (subtype D) carry sellers.
    if (m.Subtipo != QLatin1String("D")) return;
    // The existing sellers are always removed first, so a repost does not duplicate them; a
    // deletion stops right after this.
    Executa(sdsTrNF02, QStringLiteral("delete from FAT_NOTAS_VENDEDOR where ") + ChavesNota(m));
    if (m.Operacao == QLatin1String("E")) return;
    // The distinct sellers of every original header with the same operation and a positive goods
    // total are copied under this invoice's keys.
    Executa(sdsTrNF02,
            QStringLiteral("insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) "
                           "select distinct FNV.EMPRESA, FNV.REVENDA, %1, %2, %3, %4, FNV.VENDEDOR, FNV.TIPO_VENDEDOR "
                           "from FAT_NOTAS_VENDEDOR FNV inner join FAT_MOVIMENTO_CAPA FMC on "
                           "(FMC.EMPRESA = FNV.EMPRESA and FMC.REVENDA = FNV.REVENDA and "
                           "FMC.NUMERO_NOTA_FISCAL = FNV.NUMERO_NOTA_FISCAL and "
                           "FMC.SERIE_NOTA_FISCAL = FNV.SERIE_NOTA_FISCAL and FMC.TIPO_TRANSACAO = FNV.TIPO_TRANSACAO "
                           "and FMC.CONTADOR = FNV.CONTADOR) "
                           "where FMC.EMPRESA = %5 and FMC.REVENDA = %6 and FMC.FATOPERACAO = %7 and "
                           "FMC.TOT_MERCADORIA > 0")
                .arg(m.NumeroNota)
                .arg(Txt(m.Serie), Txt(m.TipoTransacao))
                .arg(m.Contador)
                .arg(m.Empresa)
                .arg(m.Revenda)
                .arg(m.FatOperacaoOriginal));
}

// 8. The parts lines in item order, copied into memory so that each line runs its own statements.
void TdmPecaServer::LeLinhas(TContextoMovimento& m) {
    // The lines come ordered by stock item, which sets the order in which every line step runs.
    Abre(sdsTrNF02,
         QStringLiteral("select FAT_MOVIMENTO_ITEM.ATUALIZA_DEMANDA, FF.ATUALIZA_DEMANDA_TRANSF, "
                        "BASE_ICMS_RETIDO_UNITARIO_AUX, VAL_ICMS_RETIDO_UNITARIO_AUX, CONFERENCIA, EMPRESA, "
                        "ITEM_ESTOQUE, ORDEM, PEDIDO, REVENDA_PEDIDO, QUANTIDADE, REVENDA, VAL_BASE_ICM_RETIDO, "
                        "VAL_ICMS_RETIDO, VAL_CUSTO_MEDIO, VAL_CUSTO_MEDIO_SEM_ICMSRET, VAL_DESCONTO, "
                        "VAL_TOTAL_NOTA_ITEM, CLIENTE_ARMAZEM, CODIGO_FCI, PRC_IMPORTACAO_CI, QTDE_CADA_FCI "
                        "from FAT_MOVIMENTO_ITEM left outer join FAT_TIPO_TRANSACAO FF on "
                        "(FF.TIPO_TRANSACAO = FAT_MOVIMENTO_ITEM.TIPO_TRANSACAO) where ") +
             ChavesNota(m, QStringLiteral("FAT_MOVIMENTO_ITEM.")) + QStringLiteral(" order by ITEM_ESTOQUE"));
    CopiaParaMemoria(sdsTrNF02, cdsTrNF02);
    // The cost totals are reset here, so totals of a previous invoice never carry into this one.
    m.TotCustoMedio = 0;
    m.TotCustoMedioSemICMSRet = 0;
}

// 11. The closing steps of the invoice, the recount of every item still on it, and the end.
void TdmPecaServer::Encerramento(TContextoMovimento& m) {
    // The closing steps run before the recount, which reopens sdsTrNF02 and cdsTrNF02; that is why
    // those are closed only afterwards.
    FechamentoNota(m);
    RecontagemReservas(m);
    sdsTrNF01->Close();
    cdsTrNF02->Close();
    sdsTrNF02->Close();
    sdsTrNF03->Close();
    sdsAuxMensagem->Close();
    sdsAux2Mensagem->Close();
}
