// The distribution of customer contacts over sellers: each customer of a list gets a contact for its own seller
// (from the campaign's sellers list or the last user its contacts went to), or for the next seller of a
// round-robin list. Each contact is committed as it is opened, so an error or an abort ends the distribution at
// that customer and the contacts already opened stay.
#include <QRegularExpression>
#include <memory>

#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/sql_builders.h"

namespace {

// A packet in an in-memory data set of its own, optionally indexed (unique) on the key fields.
std::unique_ptr<dal::TClientDataSet> Carrega(const dal::TDataPacket& pacote, const QString& chave = QString()) {
    // Only read and searched here, so no change log is kept.
    auto cds = std::make_unique<dal::TClientDataSet>();
    cds->SetLogChanges(false);
    if (!chave.isEmpty()) {
        // The index is set before the data is loaded, so FindKey searches on the key fields in
        // their listed order.
        cds->IndexDefs().append({QStringLiteral("IDX_CHAVE"), chave, dal::ixUnique});
        cds->SetIndexName(QStringLiteral("IDX_CHAVE"));
    }
    cds->SetData(pacote);
    // The customer loop in DistribuiContatos starts from the current row and never calls First, so
    // the data set is positioned here.
    cds->First();
    return cds;
}

// The round-robin list of sellers, one number per line, used in turn from the first.
class TRodizioVendedores {
public:
    // Lines may end in any of the three break forms. Blank lines are dropped, and the lines kept
    // are not trimmed until Escolhe converts them; for example "12\n\n 7 \r\n" gives "12" and " 7
    // ".
    explicit TRodizioVendedores(const QString& lista) {
        for (const QString& linha : lista.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            if (!rtl::Trim(linha).isEmpty()) vendedores_ << linha;
    }
    // The seller when one was found, else the list's seller at the current position; the position moves on
    // by one either way and wraps at the end.
    int Escolhe(int vendedor) {
        // A customer that has its own seller still takes a turn. For the list 12, 7 and customers
        // with sellers 0, 5, 0, the first gets 12 (position 1), the second keeps 5 (position wraps
        // to 0) and the third gets 12 again. A line that is not a number raises from StrToInt.
        if (vendedor == 0) {
            if (vendedores_.isEmpty())
                throw rtl::Exception(
                    QStringLiteral("Nenhum vendedor informado para distribuir os contatos de clientes sem vendedor."));
            vendedor = rtl::StrToInt(rtl::Trim(vendedores_.at(posicao_)));
        }
        // With an empty list and a given seller, the position stays at 0 and nothing is raised.
        if (++posicao_ >= vendedores_.size()) posicao_ = 0;
        return vendedor;
    }

private:
    QStringList vendedores_;
    // Index into vendedores_; it stays below the list's size whenever the list has lines.
    qsizetype posicao_ = 0;
};

} // namespace

void TdmGeralServer::DistribuiContatos(
    const dal::TDataPacket& pClientes, const dal::TDataPacket& pcdsVenCliente, const QString& psLcOrigem,
    const QString& psLcChassi, const QString& pedtSelCampanha, const QString& plstVendedorCampanha,
    const QString& psLcDescricao, const QString& pDestino, const QString& pedtSelVendedorCampanha,
    const QString& pedtDescricaoContatoGerado, int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
    int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
    bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario, const QString& pDataInicialContato,
    int pTipoEncaminhamento, int pPrioridadeEncaminhamento, const QString& ListaDepartamentos,
    TDBXCallback* cbPfMensagem) {
    Q_UNUSED(psLcDescricao);
    const auto clientes = Carrega(pClientes);
    // The key follows the value order that BuscaVendedorCliente passes to FindKey: company,
    // dealer, seller, customer.
    const auto vendedoresCliente = Carrega(pcdsVenCliente, QStringLiteral("EMPRESA;REVENDA;VENDEDOR;CLIENTE"));
    // One rotation serves the whole call, so turns carry on from one customer to the next.
    TRodizioVendedores rodizio(plstVendedorCampanha);
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    // Origin "R" is a revision distribution. The revision type then comes from each customer row,
    // the open-contact check matches the revision and the chassis, and the description gets the
    // revision's text.
    const bool revisao = psLcOrigem == QLatin1String("R");
    // Without a CHASSI column, every customer uses the chassis given as a parameter.
    const bool temChassi = clientes->FindField(QStringLiteral("CHASSI")) != nullptr;
    // In a revision distribution this is replaced on each row; otherwise the parameter's value
    // holds for every customer.
    int tipoRevisao = piLcTipoRevisaoServico;

    for (; !clientes->Eof(); clientes->Next()) {
        auto campo = [&](const char* nome) { return clientes->FieldByName(QLatin1String(nome)); };
        const int cliente = campo("CLIENTE")->AsInteger();
        const QString chassi = temChassi ? campo("CHASSI")->AsString() : psLcChassi;
        if (revisao) tipoRevisao = campo("TIPO_REVISAO_SERVICO")->AsInteger();

        // A customer that already has a matching contact is skipped, and the rotation does not
        // move for it. For a revision the match is same origin, revision type and chassis,
        // whatever its situation. Otherwise only an open ('A') contact of the same kind, subtype,
        // form and traffic origin counts.
        if (pckbVerificarContatoAberto) {
            const QString base = QStringLiteral("select CONTATO from CAC_CONTATO where EMPRESA = :EMPRESA"
                                                " and REVENDA = :REVENDA and CLIENTE = :CLIENTE and ORIGEM = :ORIGEM");
            const auto aberto =
                revisao
                    ? consulta::Abre(*this,
                                     base + QStringLiteral(" and TIPO_REVISAO_SERVICO = :REVISAO and CHASSI = :CHASSI"),
                                     {{"EMPRESA", empresa},
                                      {"REVENDA", revenda},
                                      {"CLIENTE", cliente},
                                      {"ORIGEM", psLcOrigem},
                                      {"REVISAO", tipoRevisao},
                                      {"CHASSI", chassi}})
                    : consulta::Abre(*this,
                                     base +
                                         QStringLiteral(" and SITUACAO = 'A' and TIPO_CONTATO = :TIPO"
                                                        " and SUB_TIPO_CONTATO = :SUB_TIPO and FORMA_CONTATO = :FORMA"
                                                        " and ORIGEM_TRAFEGO = :TRAFEGO"),
                                     {{"EMPRESA", empresa},
                                      {"REVENDA", revenda},
                                      {"CLIENTE", cliente},
                                      {"ORIGEM", psLcOrigem},
                                      {"TIPO", piLcTipoContato},
                                      {"SUB_TIPO", piLcSubTipoContato},
                                      {"FORMA", piLcFormaContato},
                                      {"TRAFEGO", piLcOrigemTrafego}});
            if (!aberto->Eof()) continue;
        }

        // 0 when neither the campaign's sellers nor the last-user lookup gives a seller.
        const int vendedor =
            BuscaVendedorCliente(cliente, pedtSelVendedorCampanha, ListaDepartamentos, pPrioridadeEncaminhamento,
                                 pTipoEncaminhamento, *vendedoresCliente, pckbEncaminharUltimoUsuario);
        // Only the company, dealer, campaign, seller, description and origin vary between calls;
        // the remaining arguments come from the parameters or are fixed.
        auto abre = [&](int emp, int rev, int campanha, int paraVendedor, const QString& descricao,
                        const QString& origem) {
            GravaContatoCampanha(emp, rev, cliente, campanha, paraVendedor, cbPfMensagem, descricao, origem,
                                 tipoRevisao, chassi, piLcTipoContato, piLcSubTipoContato, piLcAno, piLcMes,
                                 piLcFormaContato, piLcOrigemTrafego, 0, QString(), pDataInicialContato);
        };

        // With a campaign, destination "A" opens one contact for the customer's seller or the next
        // seller in the rotation. "M" opens one for the logged user's seller, and "T" opens both.
        // Any other destination opens nothing and leaves the rotation where it is.
        if (!pedtSelCampanha.isEmpty()) {
            // The campaign gives the contact its kind and description.
            if (pDestino == QLatin1String("A") || pDestino == QLatin1String("T"))
                abre(empresa, revenda, pCampanha, rodizio.Escolhe(vendedor), QString(), QString());
            if (pDestino == QLatin1String("M") || pDestino == QLatin1String("T"))
                abre(empresa, revenda, pCampanha, Aplicacao->VendedorUsuario(), QString(), QString());
        } else {
            // For example, a generated description "X" and a revision described as "Y" give "X -
            // Y". A revision type with no row adds nothing.
            QString descricao = pedtDescricaoContatoGerado;
            if (revisao) descricao += BuscaDescricaoRevisao(tipoRevisao);
            // A revision customer nobody serves gets the contact in the dealer its vehicle came from.
            int emp = empresa, rev = revenda;
            // The dealer switch needs both origin codes above 0. The seller still comes from the
            // rotation list, whatever dealer the contact goes to.
            if (revisao && tipoRevisao > 0 && vendedor == 0) {
                const int empOrigem = campo("EMPRESA_ORIGEM")->AsInteger();
                const int revOrigem = campo("REVENDA_ORIGEM")->AsInteger();
                if (empOrigem > 0 && revOrigem > 0) {
                    emp = empOrigem;
                    rev = revOrigem;
                }
            }
            // Campaign 0 marks a contact opened without a campaign.
            abre(emp, rev, 0, rodizio.Escolhe(vendedor), descricao, psLcOrigem);
        }
    }
}

// --- seller and revision lookups ------------------------------------------------------------------------------

int TdmGeralServer::BuscaVendedorCliente(int Cliente, QString ListaVendedores, const QString& ListaDepartamentos,
                                         int Prioridade, int TipoEncaminhamento, dal::TClientDataSet& cdsVenCliente,
                                         bool EncaminharUltimoUsuario) {
    // 0 stands for no seller found.
    int vendedor = 0;
    // The campaign's sellers, "company.dealer.seller" entries separated by ",": the first one that serves the
    // customer.
    ListaVendedores = rtl::Trim(ListaVendedores.remove(QLatin1Char('\'')));
    while (!ListaVendedores.isEmpty()) {
        const qsizetype virgula = ListaVendedores.indexOf(QLatin1Char(','));
        const QStringList partes =
            (virgula < 0 ? ListaVendedores : ListaVendedores.left(virgula)).split(QLatin1Char('.'));
        // An entry without exactly three parts raises, and so does a part that is not a number.
        if (partes.size() != 3)
            throw rtl::EConvertError(
                QStringLiteral("'%1' is not a company.dealer.seller entry").arg(ListaVendedores.left(virgula)));
        if (cdsVenCliente.FindKey({rtl::StrToInt(rtl::Trim(partes[0])), rtl::StrToInt(rtl::Trim(partes[1])),
                                   rtl::StrToInt(rtl::Trim(partes[2])), Cliente})) {
            vendedor = cdsVenCliente.FieldByName(QStringLiteral("VENDEDOR"))->AsInteger();
            break;
        }
        ListaVendedores = virgula < 0 ? QString() : rtl::Trim(ListaVendedores.mid(virgula + 1));
    }

    // The seller whose user the customer's newest contact was forwarded to, when still active.
    if (EncaminharUltimoUsuario && (vendedor == 0 || Prioridade == 0)) {
        QString sql =
            QStringLiteral("select FV.VENDEDOR, FV.ATIVO from CAC_CONTATO CC join FAT_VENDEDOR FV on"
                           " (FV.EMPRESA = CC.EMPRESA and FV.REVENDA = CC.REVENDA"
                           " and FV.USUARIO = CC.USUARIO_ENCAMINHADO_ORIGINAL)"
                           " where CC.EMPRESA = :EMPRESA and CC.REVENDA = :REVENDA and CC.CLIENTE = :CLIENTE");
        // 0 limits the lookup to function 'O', 1 to 'V'; any other value leaves the function
        // unfiltered.
        if (TipoEncaminhamento == 0)
            sql += QStringLiteral(" and FV.FUNCAO = 'O'");
        else if (TipoEncaminhamento == 1)
            sql += QStringLiteral(" and FV.FUNCAO = 'V'");
        // Works on a copy, so the caller's list is left as it was; an empty list adds no
        // department condition.
        const QString departamentos = rtl::Trim(QString(ListaDepartamentos).remove(QLatin1Char('\'')));
        if (!departamentos.isEmpty())
            sql += QStringLiteral(" and ") + MontaSQLChaves({QStringLiteral("FV.EMPRESA"), QStringLiteral("FV.REVENDA"),
                                                             QStringLiteral("FV.DEPARTAMENTO")},
                                                            departamentos);
        // Newest contact first; only the first row is read.
        sql += QStringLiteral(" order by CC.CONTATO desc");
        // The shared auxiliary data set, also used by BuscaDescricaoRevisao, is closed again below
        // so that the next user finds it closed.
        dal::TSQLDataSet& sds = consulta::AbreEm(DataSetAux("sdsAux"), sql,
                                                 {{QStringLiteral("EMPRESA"), Aplicacao->Empresa()},
                                                  {QStringLiteral("REVENDA"), Aplicacao->Revenda()},
                                                  {QStringLiteral("CLIENTE"), Cliente}});
        if (!sds.Eof()) {
            dal::TField* ativo = sds.FieldByName(QStringLiteral("ATIVO"));
            // A null ATIVO counts as active.
            if (ativo->IsNull() || ativo->AsString() == QLatin1String("S"))
                vendedor = sds.FieldByName(QStringLiteral("VENDEDOR"))->AsInteger();
        }
        sds.Close();
    }
    return vendedor;
}

QString TdmGeralServer::BuscaDescricaoRevisao(int TipoRevisaoServico) {
    dal::TSQLDataSet& sds = consulta::AbreEm(
        DataSetAux("sdsAux"),
        QStringLiteral("select DES_REVISAO_SERVICO from OFI_REVISAO_SERVICO where TIPO_REVISAO_SERVICO = :TIPO"),
        {{QStringLiteral("TIPO"), TipoRevisaoServico}});
    // The " - " prefix lets the caller append the result straight to a description; with no row
    // the result is empty.
    const QString descricao =
        sds.Eof() ? QString()
                  : QStringLiteral(" - ") + sds.FieldByName(QStringLiteral("DES_REVISAO_SERVICO"))->AsString();
    sds.Close();
    return descricao;
}
