// The lead services of the marketplace client (services 20 and 21).

#include "marketplace/icarros_metodos.h"

#include "platform/data/sql_dataset.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace icarros {

namespace {

// Selects the dealers whose iCarros id appears in ICA_PLANO_REVENDA with at least one positive
// priority (a null priority counts as zero), together with their last lead-search time. The order
// by company and dealer fixes the order in which they are queried.
const char* const kRevendasComCota =
    "select A.EMPRESA,          A.REVENDA,          A.CNPJ,          A.ID_NO_ICARROS,          "
    "A.DTA_ULT_BUSCA_ICARROS_CONT    from GER_REVENDA A   where A.ID_NO_ICARROS in (select B.ID_DEALER           "
    "                    from ICA_PLANO_REVENDA B                                where (COALESCE(B.PRIORIDADE1, 0) > "
    "0)                                 or (COALESCE(B.PRIORIDADE2, 0) > 0)                                or "
    "(COALESCE(B.PRIORIDADE3, 0) > 0)                                 or (COALESCE(B.PRIORIDADE4, 0) > 0)          "
    "                      or (COALESCE(B.PRIORIDADE5, 0) > 0))   order by A.EMPRESA, A.REVENDA ";

// A number a lead carries in a variant; nothing when it is absent or not a number.
std::optional<double> Numero(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

void TICarrosMetodosClass::ICarrosServico20(dal::TSQLConnection* pSQLConnection) {
    ExecutaServico<TEnvioServico20Class, TRetornoServico20Class>(
        20, pSQLConnection, 1, 1,
        [&](TEnvioServico20Class& e) {
            // The CNPJ lookup comes first because BuscaCNPJRevenda refreshes iPvDealerID when the
            // company and dealer change. DealerID is therefore read only after it.
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.DealerID = iPvDealerID;
        },
        [](TRetornoServico20Class&) {});
}

void TICarrosMetodosClass::ICarrosServico21(dal::TSQLConnection* pSQLConnection) {
    // (The platform's COM initialisation of the calling thread has no counterpart here.)
    try {
        // Binds the datasets with company 1 and dealer 1; the dealers themselves come from the
        // query below.
        SetaConexao(pSQLConnection, 1, 1);
        // Contacts from an earlier call are dropped. From here on they accumulate across all
        // dealers of this call.
        oPvContatos.clear();
        dal::TSQLDataSet& revendas = *sdsListaLeads;
        revendas.Close();
        revendas.SetCommandText(QLatin1String(kRevendasComCota));
        revendas.Open();
        for (revendas.First(); !revendas.Eof(); revendas.Next()) {
            const dal::TField* ultimaBusca = revendas.FieldByName(QStringLiteral("DTA_ULT_BUSCA_ICARROS_CONT"));
            // Without an earlier search, the window starts at midnight today. Otherwise it starts
            // one hour before the last recorded search, so leads near that moment are asked for
            // again.
            const QDateTime inicio =
                ultimaBusca->IsNull() ? QDateTime(rtl::CurrentDateTime().date(), QTime(0, 0))
                                      : rtl::ToQDateTime(ultimaBusca->AsDateTime()).addSecs(-60 * 60);
            const auto envio = std::make_unique<TEnvioServico21Class>();
            const auto retorno = std::make_unique<TRetornoServico21Class>();
            envio->CNPJ = revendas.FieldByName(QStringLiteral("CNPJ"))->AsString();
            envio->DataInicio = inicio.toString(QStringLiteral("yyyyMMddHHmmss"));
            envio->DealerID = revendas.FieldByName(QStringLiteral("ID_NO_ICARROS"))->AsInteger();
            Envia(21, *envio, *retorno);
            // A dealer without leads keeps its old search time, so its next window starts from the
            // same point.
            if (retorno->Leads.empty()) continue;

            const QString empresa = revendas.FieldByName(QStringLiteral("EMPRESA"))->AsString();
            const QString revenda = revendas.FieldByName(QStringLiteral("REVENDA"))->AsString();
            // The leads are kept, and logged, before the search date moves past them.
            for (const auto& lead : retorno->Leads)
                if (lead) GuardaContatos(*lead, empresa.toInt(), revenda.toInt());
            // The new search time is the current time, set only after the leads were stored.
            // ExecutaComando swallows its own errors, so a failed update keeps the old time and
            // the same leads are fetched again next call.
            ExecutaComando(QStringLiteral("update GER_REVENDA   set DTA_ULT_BUSCA_ICARROS_CONT = ") +
                           DataHoraPSql(BancoDados, rtl::Now()) + QStringLiteral(" where EMPRESA = ") + empresa +
                           QStringLiteral("   and REVENDA = ") + revenda);
        }
        revendas.Close();
        // Runs once, after every dealer has been handled.
        BuscaNotasPendentesTransmissaoVendas();
    } catch (...) {
        // Any failure, whether from a query, the service call or reading its reply, becomes the
        // rtl::Exception that Falha raises under the label of service 21.
        Falha(21);
    }
}

void TICarrosMetodosClass::GuardaContatos(const TLeadsClass& lead, int empresa, int revenda) {
    // Builds the fields common to both kinds of lead; each caller then adds its own id and price.
    const auto novo = [&](const QVariant& anuncioId, const QString& mensagem, const QString& titulo) {
        auto c = std::make_unique<TContato>();
        c->Empresa = empresa;
        c->Revenda = revenda;
        c->Nome = lead.nome;
        if (const auto cpf = Numero(lead.cpf)) c->CPF = *cpf;
        c->Email = lead.email;
        c->Telefones = lead.telefones;
        // The model of the ad's vehicle; only a numeric ad id reaches the statement.
        const auto anuncio = Numero(anuncioId);
        // The ad id reaches the statement only as the text of a number. For example, 1234.0 is
        // written as 1234. Without a positive numeric id, no query is run.
        if (anuncio && *anuncio > 0) {
            dal::TSQLDataSet& q = *sdsConsultaLoc2;
            q.Close();
            q.SetCommandText(QStringLiteral("select B.MODELO   from ICA_ANUNCIO A, VEI_VEICULO B  where A.EMPRESA = "
                                            "B.EMPRESA    and A.VEICULO = B.VEICULO    and A.ID = ") +
                             QString::fromStdString(JsonNumberText(*anuncio)));
            q.Open();
            // Without a matching ad, the model stays unset.
            if (!q.IsEmpty()) c->Modelo = q.FieldByName(QStringLiteral("MODELO"))->AsString();
            q.Close();
        }
        // Trimming drops the CR LF when the message or the title is empty. The result is cut to
        // 2000 characters.
        c->Descricao = rtl::Trim(mensagem + QStringLiteral("\r\n") + titulo).left(2000);
        return c;
    };
    for (const auto& a : lead.leadsAnuncio) {
        // Ad leads without a positive lead id are skipped; financing leads have no such check.
        if (!a || a->leadId <= 0) continue;
        auto c = novo(a->anuncioId, a->mensagem, a->titulo);
        c->LeadId = a->leadId;
        if (const auto preco = Numero(a->precoVeiculo)) c->PrecoPretendido = *preco;
        // Each contact is logged as JSON before it is kept, so the log holds it even if a later
        // step fails.
        GravaLogInterno(c->AsJSON(false, false));
        oPvContatos.push_back(std::move(c));
    }
    for (const auto& f : lead.leadsFinanciamento) {
        if (!f) continue;
        auto c = novo(f->anuncioId, f->mensagem, f->titulo);
        c->FinanciamentoId = f->fichaFinanciamentoId;
        c->PrecoPretendido = f->precoVeiculo;
        GravaLogInterno(c->AsJSON(false, false));
        oPvContatos.push_back(std::move(c));
    }
}

} // namespace icarros
