#pragma once

// The values one stock movement of an invoice shares between its steps: the movement context, set once per
// invoice, and the line values, set again for each parts line.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/rtl/date_time.h"

namespace dal {
class TSQLConnection;
}

struct TContextoMovimento {
    // --- the call ---
    dal::TSQLConnection* Conexao = nullptr;
    int Empresa = 0, Revenda = 0, NumeroNota = 0, Contador = 0;
    QString Serie, TipoTransacao, BancoDados, Operacao, Origem;

    // --- preparation and flags ---
    rtl::TDateTime MomentoProcessamento = 0; // also where the notice time stamps start, stepping back
    int Usuario = 0;                         // the session's user
    bool RecompraGMC = false, RecompraMBB = false, PedidoParceiro = false;
    QString ColunaComprometida = QStringLiteral("QTD_CONFERENCIA");
    bool ComprometePendente = false;
    QString PedidoGarantia = QStringLiteral("N");
    // The invoice's dealership: its brand ("RENA", "CUMI" tests) and its own customer code.
    QString Marca;
    int ClienteRevenda = 0;

    // --- header values ---
    int UsuarioCapa = 0, FatOperacaoOriginal = 0, Contato = 0, Cliente = 0;
    QVariant Departamento; // null when the header has none
    rtl::TDateTime DtaDocumento = 0, DtaEntradaSaida = 0, DtaProcessamentoCapa = 0;
    QString EncomendaEntregaFutura, EncomendaVendaFutura, NotaOrdem;
    int EmpresaOriginalTrans = 0, RevendaOriginalTrans = 0, OperacaoOriginalTrans = 0;
    int RevendaDestino = 0;              // the receiving dealership: the dealership whose own customer the invoice's is
    QString Tipo;                        // "E" entry, "S" exit
    QString Subtipo;                     // first letter of the transaction subtype
    QString SinalEstoque, SinalContador; // " - " or " + "
    QString TipoOrigem, SubtipoOrigem;   // of the invoice a return ("D") or a "P" subtype comes from
    QString IdentificacaoDepartamento;   // "T" telemarketing, "O" workshop, other counter
    bool ContatoBoutique = false;
    QString Chassi;
    int NroOS = 0;
    QString OrigemContato;
    int DocumentoBoutique = 0;
    rtl::TDateTime MomentoInicio = 0; // where the FCI time stamps start
    int LinhasFCI = 0;                // FCI lines moved so far: each stamps its batches a minute later
    int MesBanco = 0;                 // month of the database's date, read at first use (0 = not yet)

    // --- date literals ---
    QString DataDocumentoSql, DataEntradaSaidaSql, DataProcessamentoSql, DataHoraProcessamentoSql;

    // --- running values ---
    double TotCustoMedio = 0, TotCustoMedioSemICMSRet = 0;
    QVariant UltimoItem; // the stock item of the previous line, as read from the invoice
    QString PedidoNota;  // the order of the last line walked on an entry (empty on an exit)

    bool Saida() const { return Tipo == QLatin1String("S"); }
    bool Entrada() const { return Tipo == QLatin1String("E"); }
    bool Postagem() const { return Operacao == QLatin1String("N"); }
};

// The letter is one of the letters ("ADINT").
inline bool Em(const QString& letra, const char* letras) {
    return letra.size() == 1 && QByteArray(letras).contains(letra.at(0).toLatin1());
}

struct TValoresLinha {
    int ItemEstoque = 0;          // the stock item (the public code mapped to the item it stands for)
    double ValorEstoqueTotal = 0; // the item's whole stock value when an exit takes out the whole book quantity
    QString Q = QStringLiteral("0");
    double Quantidade = 0;
    QString BaseICMSRetido = QStringLiteral("0"), ValorICMSRetido = QStringLiteral("0");
    QString QtdConferencia = QStringLiteral("0");
    bool PendenteEncontrado = false;
    double QtdPendente = 0;
    QString Custo, CustoSemICMSRet;
    QString CustoUnitario, PrecoUnitario;
    double QtdComprometida = 0, QtdFabricacao = 0; // of the stock item, read before the main update
    QString Pedido;                                // the line's order (empty when null)
    QVariant RevendaPedido;

    // Warranty-request values, emptied at the start of each line and filled by the warranty-request lookup.
    int TipoPedidoRenault = 0;
    QString SemEstoque;
    int ContatoSolicitacao = 0, NroSolicitacao = 0, NroLancamento = 0, NroOSPedido = 0, Vendedor = 0;
    double QuantidadeSolicitada = 0, ValDesconto = 0, PerDesconto = 0, ValUnitario = 0;
    QString TipoDesconto, TipoServico = QStringLiteral("GF");
};
