// Line step 15 of a posted entry, on the first line of each item: the received quantity distributed over the
// contacts waiting for the item in the invoice's orders (oldest contact first), their pending rows marked as
// arrived or partly arrived, and the arrival told to the contact's user, the parts notice users and the
// customer (SMS).

#include "data/billing/dm_peca_server.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "connection/dm_conexao.h"
#include "utilities/zubo_utils.h"

namespace {

// Margin for comparing quantities held as doubles: a quantity counts as below another only when it
// is more than a thousandth under it, and a waiting sum counts as waiting only above a thousandth.
const double kTolerancia = 0.001;

} // namespace

// The working values of one item's arrival, filled by DistribuiChegada and read by ChegamPendentes
// and AvisosChegada. The four contact and order lists are built with trailing commas and passed
// through RemoveVirgulasExtremas at the end of the distribution; they stay empty when no
// distribution ran.
struct TdmPecaServer::TChegada {
    QString ColunaChave; // where the contact's pending rows name the invoice's dealership
    QString Pedidos;     // the invoice's orders of the item, quoted, separated by ","
    QString Condicoes;   // the waiting rows of the item in those orders
    // Entrada is the invoice's whole quantity of the item, Pendente the quantity of the rows of
    // Condicoes, and Recebida what is already marked arrived ('5') for the item in the same
    // orders.
    double Entrada = 0, Pendente = 0, Recebida = 0;
    QString Servidos, PedidosServidos, Parciais, PedidosParciais;

    // The pending-row key of the item in the invoice's dealership through ColunaChave: company 1,
    // column REVENDA_PEDIDO, dealership 2 and item 77 give "EMPRESA = 1 and REVENDA_PEDIDO = 2 and
    // ITEM_ESTOQUE = 77".
    QString Chave(const TContextoMovimento& m, int item) const {
        return QStringLiteral("EMPRESA = %1 and %2 = %3 and ITEM_ESTOQUE = %4")
            .arg(m.Empresa)
            .arg(ColunaChave)
            .arg(m.Revenda)
            .arg(item);
    }
};

// The SMS check of every arrival notice goes through this module, so a missing module raises from
// inside the notice loop.
TdmFuncoesGerais& TdmPecaServer::FuncoesGerais() {
    if (!dmFuncoesGerais)
        throw rtl::Exception(QStringLiteral("O módulo de funções gerais ainda não foi criado."));
    return *dmFuncoesGerais;
}

void TdmPecaServer::ChegadaPendentes(TContextoMovimento& m, TValoresLinha& l) {
    // Only a posted entry brings parts in; cancellations, deletions and outgoing invoices leave
    // the pending rows as they are.
    if (!m.Entrada() || !m.Postagem()) return;
    // Every line of the item is in the entry quantity of its first line.
    if (!m.UltimoItem.isNull() && m.UltimoItem == cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->Value())
        return;
    TChegada c;
    // Transfer subtype rows are matched on REVENDA and every other subtype on REVENDA_PEDIDO; the
    // chosen column is used by every statement of this arrival.
    c.ColunaChave = m.Subtipo == QLatin1String("T") ? QStringLiteral("REVENDA") : QStringLiteral("REVENDA_PEDIDO");
    // A line without an order distributes nothing, so the contact lists stay empty and
    // AvisosChegada can only send its no-order notice.
    if (!l.Pedido.trimmed().isEmpty()) DistribuiChegada(m, l, c);
    AvisosChegada(m, l, c);
    sdsAuxMensagem->Close();
    sdsAux2Mensagem->Close();
    cdsTrNF03->Close();
    sdsTrNF03->Close();
}

void TdmPecaServer::DistribuiChegada(TContextoMovimento& m, TValoresLinha& l, TChegada& c) {
    // The sum covers every invoice line of the item, not just this one, which is why only the
    // item's first line runs the arrival.
    const QString daNota = ChavesNota(m) + QStringLiteral(" and ITEM_ESTOQUE = %1").arg(l.ItemEstoque);
    Abre(sdsAuxPecas, QStringLiteral("select sum(QUANTIDADE) QUANTIDADE_NF from FAT_MOVIMENTO_ITEM where ") + daNota);
    c.Entrada = Soma(sdsAuxPecas, QStringLiteral("QUANTIDADE_NF"));
    // Each distinct order is quoted for the "PEDIDO in (...)" lists used by the later statements.
    Abre(sdsAuxPecas, QStringLiteral("select distinct(PEDIDO) from FAT_MOVIMENTO_ITEM where ") + daNota);
    QStringList pedidos;
    for (sdsAuxPecas->First(); !sdsAuxPecas->Eof(); sdsAuxPecas->Next())
        pedidos << Txt(sdsAuxPecas->Fields()[0]->AsString());
    c.Pedidos = pedidos.join(QLatin1Char(','));

    const QString doItem = c.Chave(m, l.ItemEstoque) + QStringLiteral(" and PEDIDO in (%1)").arg(c.Pedidos);
    // Waiting rows are statuses 0, 2, 3 and 6, plus status 1 only on rows whose ordering
    // dealership differs from their own.
    c.Condicoes = doItem + QStringLiteral(" and (STATUS_PROVIDENCIA in ('0','2','3','6') or (REVENDA_PEDIDO <> "
                                          "REVENDA and STATUS_PROVIDENCIA = '1'))");
    Abre(sdsAuxPecas, QStringLiteral("select sum(QUANTIDADE) QUANTIDADE_PEND from OFI_PECA_PENDENTE where ") +
                          c.Condicoes);
    c.Pendente = Soma(sdsAuxPecas, QStringLiteral("QUANTIDADE_PEND"));
    Abre(sdsAuxPecas, QStringLiteral("select sum(QUANTIDADE) QUANTIDADE_REC from OFI_PECA_PENDENTE where ") + doItem +
                          QStringLiteral(" and STATUS_PROVIDENCIA in ('5')"));
    c.Recebida = Soma(sdsAuxPecas, QStringLiteral("QUANTIDADE_REC"));

    // The free commitment is the item's committed quantity before this line's stock update.
    double livre = l.QtdComprometida;
    // True only when a is more than the tolerance under b, so 4.9995 is not below 5.
    const auto abaixo = [](double a, double b) { return a < b - kTolerancia; };
    const auto contatos = [&](const QString& condicoes) {
        Abre(sdsAuxPecas, QStringLiteral("select CONTATO from OFI_PECA_PENDENTE where ") + condicoes);
        for (sdsAuxPecas->First(); !sdsAuxPecas->Eof(); sdsAuxPecas->Next())
            c.Servidos += sdsAuxPecas->FieldByName(QStringLiteral("CONTATO"))->AsString() + QLatin1Char(',');
        c.PedidosServidos = c.Pedidos;
    };
    // Three outcomes: the entry covers all waiting rows, or the shortfall is covered by the free
    // commitment less what already arrived, or the contacts are served one by one.
    if (!(c.Pendente > kTolerancia)) {
        // Nobody waits: nothing to distribute.
    } else if (!abaixo(c.Entrada, c.Pendente)) {
        // The whole entry covers the waiting quantity: every waiting row is marked and all its
        // contacts count as served in full.
        contatos(c.Condicoes);
        ChegamPendentes(m, c, c.Condicoes);
    } else if (!abaixo(c.Entrada, c.Pendente - (livre - c.Recebida))) {
        livre -= c.Pendente - c.Entrada;
        // The served-contact list leaves out status-1 rows, while the marking below still uses
        // Condicoes and so includes them.
        contatos(doItem + QStringLiteral(" and STATUS_PROVIDENCIA in ('0','2','3', '6')"));
        ChegamPendentes(m, c, c.Condicoes);
    } else {
        // Contact by contact, oldest first, while something is left. A served contact's arrival marks its own
        // rows only: the contacts after it have not received anything yet.
        Abre(sdsTrNF03, QStringLiteral("select OPP.CONTATO, OPP.QUANTIDADE QUANTIDADE_PEND, OPP.PEDIDO from "
                                       "OFI_PECA_PENDENTE OPP, CAC_CONTATO CC where OPP.EMPRESA = CC.EMPRESA and "
                                       "OPP.REVENDA = CC.REVENDA and OPP.CONTATO = CC.CONTATO and OPP.EMPRESA = %1 and "
                                       "OPP.%2 = %3 and OPP.ITEM_ESTOQUE = %4 and OPP.PEDIDO in (%5) and "
                                       "OPP.STATUS_PROVIDENCIA in ('0','2','3', '6') order by CC.DTA_CONTATO, "
                                       "CC.CONTATO")
                            .arg(m.Empresa)
                            .arg(c.ColunaChave)
                            .arg(m.Revenda)
                            .arg(l.ItemEstoque)
                            .arg(c.Pedidos));
        // The loop walks an in-memory copy, so the updates it runs on the pending rows through
        // sdsAuxPecas do not change the rows it walks.
        CopiaParaMemoria(sdsTrNF03, cdsTrNF03);
        // The loop ends when the rows run out or the remaining entry is no longer above the
        // tolerance; contacts after that are neither served nor partial.
        double resto = c.Entrada;
        for (cdsTrNF03->First(); !cdsTrNF03->Eof() && resto > kTolerancia; cdsTrNF03->Next()) {
            const QString contato = cdsTrNF03->FieldByName(QStringLiteral("CONTATO"))->AsString();
            const QString pedido = Txt(cdsTrNF03->FieldByName(QStringLiteral("PEDIDO"))->AsString());
            const double quantidade = cdsTrNF03->FieldByName(QStringLiteral("QUANTIDADE_PEND"))->AsFloat();
            const QString doContato = QStringLiteral(" and PEDIDO = %1 and CONTATO = %2").arg(pedido, contato);
            // Entrada 4, livre 0, Recebida 0, contacts A 3 then B 2: A is served and 1 remains; B
            // is not, since 1 is below 2 and below 2 - 0, so B is partial and the remainder
            // becomes -1, ending the loop.
            bool servido = !abaixo(resto, quantidade);
            // A contact short of its quantity is still served in full when the free commitment
            // less the received quantity covers the gap, and that gap is taken from livre.
            if (!servido && !abaixo(resto, quantidade - (livre - c.Recebida))) {
                livre -= quantidade - resto;
                servido = true;
            }
            if (servido) {
                c.Servidos += contato + QLatin1Char(',');
                c.PedidosServidos += pedido + QLatin1Char(',');
                ChegamPendentes(m, c, c.Condicoes + doContato);
            } else {
                c.Parciais += contato + QLatin1Char(',');
                c.PedidosParciais += pedido + QLatin1Char(',');
                // A partial contact's waiting rows in its order all go to status 6 on the
                // movement's date; the status-1 rows of Condicoes are not touched.
                Executa(sdsAuxPecas, QStringLiteral("update OFI_PECA_PENDENTE set STATUS_PROVIDENCIA = '6', "
                                                    "DTA_ULT_ALT = %1 where ")
                                         .arg(DataSql(m, m.MomentoProcessamento)) +
                                         c.Chave(m, l.ItemEstoque) + doContato +
                                         QStringLiteral(" and STATUS_PROVIDENCIA in ('0','2','3','6')"));
            }
            // The whole quantity of the contact is deducted even when served through the
            // commitment, so the remainder can fall below zero.
            resto -= quantidade;
        }
        cdsTrNF03->Close();
    }
    // Trims the commas at the ends of the four lists so they can be put inside "in (...)" lists.
    c.Servidos = RemoveVirgulasExtremas(c.Servidos);
    c.PedidosServidos = RemoveVirgulasExtremas(c.PedidosServidos);
    c.Parciais = RemoveVirgulasExtremas(c.Parciais);
    c.PedidosParciais = RemoveVirgulasExtremas(c.PedidosParciais);
}

void TdmPecaServer::ChegamPendentes(TContextoMovimento& m, const TChegada& c, const QString& condicoes) {
    Abre(sdsAuxPecas, QStringLiteral("select EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, REVENDA_PEDIDO, "
                                     "STATUS_PROVIDENCIA from OFI_PECA_PENDENTE where ") +
                          condicoes);
    struct TLinha {
        QString Empresa, Chave, Item, Contato, Contador, Status;
    };
    // The rows are gathered before any update because Executa reuses sdsAuxPecas, which would end
    // the query being read.
    QList<TLinha> linhas;
    for (sdsAuxPecas->First(); !sdsAuxPecas->Eof(); sdsAuxPecas->Next()) {
        const auto campo = [this](const QString& nome) { return sdsAuxPecas->FieldByName(nome)->AsString(); };
        // A row of its own ordering dealership, or one already at status 1, becomes 5; any other
        // row becomes 1.
        const bool daRevenda = campo(QStringLiteral("REVENDA")) == campo(QStringLiteral("REVENDA_PEDIDO"));
        const bool repassada = campo(QStringLiteral("STATUS_PROVIDENCIA")).trimmed() == QLatin1String("1");
        linhas.append({campo(QStringLiteral("EMPRESA")), campo(c.ColunaChave), campo(QStringLiteral("ITEM_ESTOQUE")),
                       campo(QStringLiteral("CONTATO")), campo(QStringLiteral("CONTADOR")),
                       daRevenda || repassada ? QStringLiteral("5") : QStringLiteral("1")});
    }
    // Each update names one row through company, key column, item, contact and counter, with the
    // movement's date as the change date.
    for (const TLinha& linha : linhas)
        Executa(sdsAuxPecas, QStringLiteral("update OFI_PECA_PENDENTE set STATUS_PROVIDENCIA = %1, DTA_ULT_ALT = %2 "
                                            "where EMPRESA = %3 and %4 = %5 and ITEM_ESTOQUE = %6 and CONTATO = %7 "
                                            "and CONTADOR = %8")
                                 .arg(Txt(linha.Status), DataSql(m, m.MomentoProcessamento), linha.Empresa,
                                      c.ColunaChave, linha.Chave, linha.Item, linha.Contato, linha.Contador));
}

void TdmPecaServer::AvisosChegada(TContextoMovimento& m, TValoresLinha& l, const TChegada& c) {
    const QString revenda = QStringLiteral("EMPRESA = %1 and REVENDA = %2").arg(m.Empresa).arg(m.Revenda);

    // Who else hears of every arrival: the users of the orders and of the requests, or the parts notice users.
    QList<int> avisados;
    // Extra recipients are looked up only when the distribution found orders; a line without an
    // order notifies just the contacts' own destinations.
    if (!c.Pedidos.isEmpty()) {
        const QString tipo = Geral().Conexao()->ExecutaSQLString(
            QStringLiteral("select TIPO_AVISO_RECEBIMENTO from PEC_PARAMETRO where ") + revenda);
        const QString usuarios = QStringLiteral("GUR.EMPRESA = %1 and GUR.REVENDA = %2 and GUR.NOTIFICACAO_PECA = 'S'")
                                     .arg(m.Empresa)
                                     .arg(m.Revenda);
        // For any type other than U the join keeps the dealership's notification users only when
        // its parameter is T or U; type U takes the users of the orders and the requesting users
        // of the item's pending rows in them.
        if (tipo != QLatin1String("U"))
            Abre(sdsAuxMensagem, QStringLiteral("select GUR.USUARIO from GER_USUARIO_REVENDA GUR, PEC_PARAMETRO PAR "
                                                "where %1 and PAR.EMPRESA = GUR.EMPRESA and PAR.REVENDA = GUR.REVENDA "
                                                "and PAR.TIPO_AVISO_RECEBIMENTO in ('T','U')")
                                     .arg(usuarios));
        else
            Abre(sdsAuxMensagem,
                 QStringLiteral("select GUR.USUARIO from GER_USUARIO_REVENDA GUR, PEC_PEDIDO PE where %1 and "
                                "PE.EMPRESA = GUR.EMPRESA and PE.REVENDA = GUR.REVENDA and PE.PEDIDO in (%2) and "
                                "PE.USUARIO = GUR.USUARIO union select GUR.USUARIO from GER_USUARIO_REVENDA GUR, "
                                "OFI_PECA_PENDENTE OPP where %1 and OPP.EMPRESA = GUR.EMPRESA and OPP.%3 = GUR.REVENDA "
                                "and OPP.PEDIDO in (%2) and OPP.ITEM_ESTOQUE = %4 and OPP.USUARIO_SOLICITANTE = "
                                "GUR.USUARIO")
                     .arg(usuarios, c.Pedidos, c.ColunaChave)
                     .arg(l.ItemEstoque));
        for (sdsAuxMensagem->First(); !sdsAuxMensagem->Eof(); sdsAuxMensagem->Next())
            avisados << sdsAuxMensagem->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
    }

    Abre(sdsAuxMensagem, QStringLiteral("select NOTIFICACAO_SEM_PEDIDO, USUARIO_NOTIFICACAO_SEM_PEDIDO from "
                                        "PEC_PARAMETRO where ") +
                             revenda);
    // Without a parameter row both values are empty: an empty flag is not "N", so the no-order
    // notice stays allowed, and it is not "S", so no user override applies.
    const QString semPedido =
        sdsAuxMensagem->IsEmpty() ? QString()
                                  : sdsAuxMensagem->FieldByName(QStringLiteral("NOTIFICACAO_SEM_PEDIDO"))->AsString();
    const QString usuarioSemPedido =
        sdsAuxMensagem->IsEmpty()
            ? QString()
            : sdsAuxMensagem->FieldByName(QStringLiteral("USUARIO_NOTIFICACAO_SEM_PEDIDO"))->AsString().trimmed();
    Abre(sdsAuxMensagem, QStringLiteral("select ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where "
                                        "EMPRESA = %1 and ITEM_ESTOQUE = %2")
                             .arg(m.Empresa)
                             .arg(l.ItemEstoque));
    const QString publico =
        sdsAuxMensagem->IsEmpty() ? QString() : sdsAuxMensagem->FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->AsString();
    const QString descricao =
        sdsAuxMensagem->IsEmpty() ? QString() : sdsAuxMensagem->FieldByName(QStringLiteral("DES_ITEM_ESTOQUE"))->AsString();

    // The contacts to tell, each with whether it was served in full.
    const QString doItem = c.Chave(m, l.ItemEstoque);
    // Builds one select of the item's pending rows for the given orders and contacts, tagging each
    // with TOTAL or PARCIAL.
    const auto consulta = [&](bool distintos, const char* total, const QString& pedidos, const QString& contatos) {
        return QStringLiteral("select %1CONTATO CONTATO, '%2' TOTAL_PARCIAL, PEDIDO, OBSERVACAO from OFI_PECA_PENDENTE "
                              "where %3 and PEDIDO in (%4) and CONTATO in (%5)")
            .arg(distintos ? QStringLiteral("distinct ") : QString(), QLatin1String(total), doItem, pedidos, contatos);
    };
    QString contatos;
    // With both lists the union merges served and partial rows; with one list, distinct removes
    // repeated contact rows.
    if (!c.Servidos.isEmpty() && !c.Parciais.isEmpty())
        contatos = consulta(false, "TOTAL", c.PedidosServidos, c.Servidos) + QStringLiteral(" union ") +
                   consulta(false, "PARCIAL", c.PedidosParciais, c.Parciais);
    else if (!c.Servidos.isEmpty())
        contatos = consulta(true, "TOTAL", c.PedidosServidos, c.Servidos);
    else if (!c.Parciais.isEmpty())
        contatos = consulta(true, "PARCIAL", c.PedidosParciais, c.Parciais);
    else if (l.Pedido.trimmed().isEmpty() && semPedido != QLatin1String("N"))
        contatos = QStringLiteral("select CONTATO, 'TOTAL' TOTAL_PARCIAL, PEDIDO, OBSERVACAO from OFI_PECA_PENDENTE "
                                  "where %1 and STATUS_PROVIDENCIA in ('0','2','3','5')")
                       .arg(doItem);
    if (contatos.isEmpty()) return;
    Abre(sdsTrNF03, contatos);
    // The notice loop reads an in-memory copy, so its lookups through sdsAuxMensagem cannot
    // disturb the rows it walks.
    CopiaParaMemoria(sdsTrNF03, cdsTrNF03);

    for (cdsTrNF03->First(); !cdsTrNF03->Eof(); cdsTrNF03->Next()) {
        const int contato = cdsTrNF03->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
        const QString pedido = cdsTrNF03->FieldByName(QStringLiteral("PEDIDO"))->AsString();
        const QString observacao = cdsTrNF03->FieldByName(QStringLiteral("OBSERVACAO"))->AsString();
        const bool total = cdsTrNF03->FieldByName(QStringLiteral("TOTAL_PARCIAL"))->AsString().trimmed() ==
                           QLatin1String("TOTAL");
        // The piece starts with "]" because it closes the item bracket of the text before the
        // order is opened.
        QString parte = pedido.isEmpty() ? QString() : QStringLiteral("] DO PEDIDO [") + pedido;
        if (m.Marca == QLatin1String("CUMI") && !observacao.isEmpty())
            parte += QStringLiteral("] OBSERVACAO [") + observacao;

        Abre(sdsAuxMensagem, QStringLiteral("select USUARIO_ABRIU, CLIENTE from CAC_CONTATO where %1 and CONTATO = %2")
                                 .arg(revenda)
                                 .arg(contato));
        // Without the contact row both the destination user and the customer are 0.
        int destino = sdsAuxMensagem->IsEmpty() ? 0 : sdsAuxMensagem->FieldByName(QStringLiteral("USUARIO_ABRIU"))->AsInteger();
        const int cliente = sdsAuxMensagem->IsEmpty() ? 0 : sdsAuxMensagem->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        // With the no-order flag "S" and a user set, that user replaces the contact's opener as
        // the destination.
        if (semPedido == QLatin1String("S") && !usuarioSemPedido.isEmpty()) destino = usuarioSemPedido.toInt();
        Abre(sdsAuxMensagem, QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = %1").arg(cliente));
        const QString nome = sdsAuxMensagem->IsEmpty() ? QString() : sdsAuxMensagem->FieldByName(QStringLiteral("NOME"))->AsString();

        const QString assunto = total ? QStringLiteral("CHEGADA DE ITEM PENDENTE")
                                      : QStringLiteral("CHEGADA PARCIAL DE ITEM PENDENTE");
        const QString texto = QStringLiteral("ITEM [") + publico + QStringLiteral(" - ") + descricao + parte +
                              QStringLiteral("] PENDENTE CONFORME CONTATO [") + QString::number(contato) +
                              QStringLiteral("] CLIENTE [") + nome +
                              (total ? QStringLiteral("] DEU ENTRADA NO ESTOQUE.")
                                     : QStringLiteral("] DEU ENTRADA PARCIAL NO ESTOQUE."));
        // Each notice takes its own moment: GravaMensagem steps the movement's moment back at
        // least one second per message.
        GravaMensagem(m, m.UsuarioCapa, destino, assunto, texto);
        SMSChegada(m, cliente, descricao);
        // The destination is skipped here so it does not receive the same notice twice.
        for (int avisado : avisados)
            if (avisado != destino) GravaMensagem(m, m.UsuarioCapa, avisado, assunto, texto);
    }
}

// The customer hears of the part through an SMS contact when the dealership sends the requested-part SMS and
// the customer accepts SMS on a mobile; whether it was recorded does not matter to the movement.
void TdmPecaServer::SMSChegada(const TContextoMovimento& m, int cliente, const QString& descricao) {
    TdmFuncoesGerais& funcoes = FuncoesGerais();
    // No SMS unless the dealership uses SMS and has the requested-part ("P") SMS configured.
    if (!funcoes.UsaSMS(m.Empresa, m.Revenda) ||
        !funcoes.SMSConfigurado(m.Empresa, m.Revenda, QStringLiteral("P"), QString()))
        return;
    int pais = 0, ddd = 0, celular = 0;
    // The customer needs an SMS-enabled number with an area code and a mobile above zero.
    if (!funcoes.SMSCliente(cliente, pais, ddd, celular) || ddd <= 0 || celular <= 0) return;
    // The result is not checked; the notice messages are already written whatever happens here.
    funcoes.GeraContatoSMS(cliente, pais, ddd, celular, QStringLiteral("P"), descricao, false, QString(), 0, 0, 0, 0, 0);
}
