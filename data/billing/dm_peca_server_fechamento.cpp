// The closing steps of a moved invoice, by operation letter: a posting marks the header invoiced with its
// cost totals and closes the counter attendance; a cancellation marks it cancelled and removes the open
// transfer entry it created; a deletion removes the invoice with its dependent rows.

#include "data/billing/dm_peca_server.h"

// Closes a moved invoice's header according to the operation letter; every statement is keyed by
// ChavesNota(m). Whatever the letter, the items' CALCULADO flag is first reset to 'F'. A letter
// other than N, C or E only resets the flag, and may still close the counter attendance at the
// end.
void TdmPecaServer::FechamentoNota(TContextoMovimento& m) {
    // The line datasets are closed first because sdsTrNF02 is reused below for the closing
    // statements and queries.
    sdsTrNF03->Close();
    cdsTrNF02->Close();
    sdsTrNF02->Close();
    const QString chaves = ChavesNota(m);
    Executa(sdsTrNF02, QStringLiteral("update FAT_MOVIMENTO_ITEM set CALCULADO = 'F' where ") + chaves);

    if (m.Operacao == QLatin1String("N")) {
        // Posting: the header gets status 'F' with the average-cost totals accumulated in the
        // context while the lines were moved.
        Executa(sdsTrNF02, QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'F', TOT_CUSTO_MEDIO = %1, "
                                          "TOT_CUSTO_MEDIO_SEM_ICMSRET = %2 where %3")
                               .arg(Num(m.TotCustoMedio), Num(m.TotCustoMedioSemICMSRet), chaves));
    } else if (m.Operacao == QLatin1String("C")) {
        // Cancellation: the header gets status 'C' with the processing date and the cancelling
        // user.
        Executa(sdsTrNF02, QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'C', DTA_CANCELAMENTO_NOTA = %1, "
                                          "USUARIO_CANCELAMENTO = %2 where %3")
                               .arg(m.DataProcessamentoSql)
                               .arg(m.Usuario)
                               .arg(chaves));
        // The transfer entry the exit created at the receiving dealership, while it is still open.
        Abre(sdsAuxPecas, QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, "
                                         "FMC.SERIE_NOTA_FISCAL, FMC.TIPO_TRANSACAO, FMC.CONTADOR "
                                         "from FAT_MOVIMENTO_CAPA FMC inner join FAT_TIPO_TRANSACAO FTT on "
                                         "(FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO) where FMC.EMPRESA = %1 and "
                                         "FMC.CLIENTE = %2 and FMC.NUMERO_NOTA_FISCAL = %3 and "
                                         "FMC.NF_ORIGINAL_TRANS = %3 and FMC.SERIE_NOTA_FISCAL = %4 and "
                                         "FMC.STATUS = 'A' and FTT.TIPO = 'E' and FTT.SUBTIPO_TRANSACAO = 'T'")
                              .arg(m.Empresa)
                              .arg(m.ClienteRevenda)
                              .arg(m.NumeroNota)
                              .arg(Txt(m.Serie)));
        // An entry is removed only when one is found: a header whose client is the receiving
        // dealership, whose number and original transfer number both equal this invoice's number,
        // with status 'A' and an entry transaction of subtype 'T'. Only the current row of the
        // result is used.
        if (!sdsAuxPecas->IsEmpty()) {
            auto campo = [this](const char* nome) { return sdsAuxPecas->FieldByName(QLatin1String(nome)); };
            // The entry's key takes the company from this invoice and everything else from the row
            // found, since the entry belongs to the other dealership.
            const QString entrada =
                QStringLiteral("EMPRESA = %1 and REVENDA = %2 and NUMERO_NOTA_FISCAL = %3 and "
                               "SERIE_NOTA_FISCAL = %4 and TIPO_TRANSACAO = %5 and CONTADOR = %6")
                    .arg(m.Empresa)
                    .arg(campo("REVENDA")->AsInteger())
                    .arg(campo("NUMERO_NOTA_FISCAL")->AsInteger())
                    .arg(Txt(campo("SERIE_NOTA_FISCAL")->AsString()), Txt(campo("TIPO_TRANSACAO")->AsString()))
                    .arg(campo("CONTADOR")->AsInteger());
            // The entry's items are deleted before its header.
            Executa(sdsTrNF02, QStringLiteral("delete from FAT_MOVIMENTO_ITEM where ") + entrada);
            Executa(sdsTrNF02, QStringLiteral("delete from FAT_MOVIMENTO_CAPA where ") + entrada);
        }
    } else if (m.Operacao == QLatin1String("E")) {
        // Deletion: the rows that depend on the invoice go first, under the same keys, and the
        // header goes last.
        QStringList tabelas{QStringLiteral("VWB_PEDIDO_RECEBIDO"), QStringLiteral("VWB_PEDIDO"),
                            QStringLiteral("VWB_PEDIDO_TERCEIRO"), QStringLiteral("VWB_VENDA_NORMAL_NF"),
                            QStringLiteral("FAT_NFE_EVENTO"),      QStringLiteral("FAT_MOVIMENTO_ITEM")};
        // Only exits also own service rows and seller notes.
        if (m.Saida()) tabelas << QStringLiteral("FAT_MOVIMENTO_SERVICO") << QStringLiteral("FAT_NOTAS_VENDEDOR");
        for (const QString& tabela : tabelas)
            Executa(sdsTrNF02, QStringLiteral("delete from %1 where %2").arg(tabela, chaves));
        // An exit with a chassis also drops the workshop record of that chassis and service order.
        if (m.Saida() && !m.Chassi.isEmpty())
            Executa(sdsTrNF02,
                    QStringLiteral("delete from OFI_FICHA_MOVIMENTO where CHASSI = %1 and %2 and NRO_OS = %3")
                        .arg(Txt(m.Chassi), chaves)
                        .arg(m.NroOS));
        Executa(sdsTrNF02, QStringLiteral("delete from FAT_MOVIMENTO_CAPA where ") + chaves);
        // Re-reading the header confirms the delete took effect; a row still present aborts with
        // error 2213.
        Abre(sdsTrNF02, QStringLiteral("select NUMERO_NOTA_FISCAL from FAT_MOVIMENTO_CAPA where ") + chaves);
        if (!sdsTrNF02->IsEmpty())
            throw rtl::Exception(QStringLiteral("[Erro 2213] Erro na Exclusão da Capa da Nota Fiscal."));
        sdsTrNF02->Close();
    }

    // The attendance is closed only for a posting whose trimmed origin is empty, the text "null"
    // or "ST"; any other origin leaves it open.
    const QString origem = m.Origem.trimmed();
    if (m.Postagem() && (origem == QLatin1String("null") || origem.isEmpty() || origem == QLatin1String("ST")))
        EncerraAtendimentoBalcao(m);
}

// The counter attendance of the invoice's contact is closed by its posting: its reserved parts go, the contact
// and the attendance close, and the contact gets the action "VENDA EXECUTADA".
void TdmPecaServer::EncerraAtendimentoBalcao(TContextoMovimento& m) {
    // Every statement here is limited to the invoice's company and dealership. The reserved
    // counter parts are matched by ATENDE_BALCAO against the contact number, not by a CONTATO
    // column.
    const QString revenda = QStringLiteral("EMPRESA = %1 and REVENDA = %2").arg(m.Empresa).arg(m.Revenda);
    const QString contato = revenda + QStringLiteral(" and CONTATO = %1").arg(m.Contato);
    Executa(sdsTrNF02,
            QStringLiteral("delete from PEC_PECA_BALCAO where %1 and ATENDE_BALCAO = %2").arg(revenda).arg(m.Contato));
    // Only a contact with origin 'P' is closed, with result 'R' and the processing date.
    Executa(sdsTrNF02, QStringLiteral("update CAC_CONTATO set SITUACAO = 'F', RESULTADO = 'R', DTA_FECHAMENTO = %1 "
                                      "where %2 and ORIGEM = 'P'")
                           .arg(m.DataProcessamentoSql, contato));
    Executa(sdsTrNF02,
            QStringLiteral("update OFI_ATENDIMENTO set SITUACAO = 9 where %1 and ORIGEM = 'P'").arg(contato));
    Abre(sdsTrNF02,
         QStringLiteral("select USUARIO_ABRIU, FORMA_CONTATO from CAC_CONTATO where %1 and ORIGEM = 'P'").arg(contato));
    // No contact row, or a contact lacking a positive opening user or contact form, means no
    // action is recorded.
    if (sdsTrNF02->IsEmpty()) return;
    const int usuario = sdsTrNF02->FieldByName(QStringLiteral("USUARIO_ABRIU"))->AsInteger();
    const int forma = sdsTrNF02->FieldByName(QStringLiteral("FORMA_CONTATO"))->AsInteger();
    if (usuario <= 0 || forma <= 0) return;
    // The new action number is one past the highest existing for this contact; for example, a
    // highest of 4 gives 5.
    Abre(sdsTrNF02, QStringLiteral("select MAX(PROVIDENCIA) NRO_PROV from CAC_PROVIDENCIA where ") + contato);
    const int providencia = sdsTrNF02->FieldByName(QStringLiteral("NRO_PROV"))->AsInteger() + 1;
    // The user who opened the contact is written both as the author and as the forwardee, since %5
    // is used twice.
    Executa(sdsTrNF02, QStringLiteral("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO, "
                                      "FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA, "
                                      "DES_PROVIDENCIA, ATIVO_PASSIVO, USUARIO_ENCAMINHADO) "
                                      "values (%1, %2, %3, %4, %5, %6, 'F', 'N', %7, 'VENDA EXECUTADA', 'P', %5)")
                           .arg(m.Empresa)
                           .arg(m.Revenda)
                           .arg(m.Contato)
                           .arg(providencia)
                           .arg(usuario)
                           .arg(forma)
                           .arg(m.DataProcessamentoSql));
}
