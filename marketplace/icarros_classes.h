/*
 * Declares the request and reply records exchanged with the vehicle marketplace, one
 * ICA_MESSAGE_CLASS per record, each built from an F(kind, member) list macro. Several records
 * share one list, such as ICA_IdNome for four catalogue records, ICA_Cnpj for six requests and
 * ICA_TextRetorno for seven replies, so changing a shared list changes every record built from it.
 * Requests are named TEnvioServicoNClass and replies TRetornoServicoNClass, paired by service
 * number N; the sale services use TOperacaoVenda and TCancelamentoVenda with their own replies.
 * Ref members hold a nested record that the caller creates before writing into it, as the credit
 * code does with std::make_unique.
 */
#pragma once

#include "marketplace/icarros_message.h"

// The messages exchanged with the vehicle marketplace. Each table lists the fields in declaration order,
// which is also the order of the JSON members; names are the JSON member names, case kept.
namespace icarros {

// ---- shared records --------------------------------------------------------------------------------------

#define ICA_TStatusClass(F) F(Integer, Codigo) F(Text, Descricao) F(Text, Versao)
// The Status group carried by most replies. The credit code reads its Descricao in two ways: as
// the error message when service 51 creates no transaction, and, compared exactly with "Ok", as
// the sign that service 54 answered.
ICA_MESSAGE_CLASS(TStatusClass, ICA_TStatusClass)

// The sale replies carry their status with another member order.
#define ICA_TStatusOperacao(F) F(Text, Versao) F(Integer, Codigo) F(Text, Descricao)
ICA_MESSAGE_CLASS(TStatusOperacao, ICA_TStatusOperacao)

#define ICA_TErroProcessoClass(F) F(Text, Erro)
ICA_MESSAGE_CLASS(TErroProcessoClass, ICA_TErroProcessoClass)

#define ICA_TCredenciaisClass(F) \
    F(Text, CNPJ) F(Text, Password) F(Text, Username) F(Text, PasswordF) F(Text, UsernameF)
ICA_MESSAGE_CLASS(TCredenciaisClass, ICA_TCredenciaisClass)

#define ICA_TImagemClass(F) F(Text, conteudo) F(Text, mimetype)
ICA_MESSAGE_CLASS(TImagemClass, ICA_TImagemClass)

#define ICA_TPublishesClass(F) \
    F(Boolean, feature1) F(Boolean, feature2) F(Boolean, feature3) F(Integer, planId) F(Extended, priority)
ICA_MESSAGE_CLASS(TPublishesClass, ICA_TPublishesClass)

#define ICA_TAnuncioClass(F)                                                                                 \
    F(Integer, colorId) F(Integer, dealerId) F(Integer, doors) F(List<Integer>, equipmentsIds)               \
    F(Integer, fuelId) F(Integer, id) F(Integer, km) F(Integer, modelYear) F(Text, plate) F(Extended, price) \
    F(Extended, priceResale) F(Integer, productionYear) F(List<TPublishesClass>, publishes) F(Text, text)    \
    F(Integer, trimId)
ICA_MESSAGE_CLASS(TAnuncioClass, ICA_TAnuncioClass)

#define ICA_TAnunciosClass(F)                                                                                \
    F(Integer, ColorId) F(Double, CreationDate) F(Integer, DealerId) F(Extended, Doors)                      \
    F(List<Extended>, EquipmentsIds) F(Integer, FuelId) F(Integer, Id) F(Integer, Km) F(Double, LastUpdate)  \
    F(Integer, ModelYear) F(List<icarros::Text>, PhotosIds) F(Text, Plate) F(Extended, Price) F(Extended, PriceResale) \
    F(Integer, ProductionYear) F(List<TPublishesClass>, Publishes) F(Text, Text) F(Integer, TrimId)
// (the member Text hides the kind's name inside this class, hence the qualified list kind)
ICA_MESSAGE_CLASS(TAnunciosClass, ICA_TAnunciosClass)

#define ICA_IdNome(F) F(Integer, id) F(Text, nome)
ICA_MESSAGE_CLASS(TCoresClass, ICA_IdNome)
ICA_MESSAGE_CLASS(TCombustiveisClass, ICA_IdNome)
ICA_MESSAGE_CLASS(TMarcasClass, ICA_IdNome)
ICA_MESSAGE_CLASS(TTransmissoesClass, ICA_IdNome)

#define ICA_TAcessoriosClass(F) F(Text, categoria) F(Boolean, disponivelCatalogo) F(Integer, id) F(Text, nome)
ICA_MESSAGE_CLASS(TAcessoriosClass, ICA_TAcessoriosClass)

#define ICA_TModelosClass(F) \
    F(Integer, id) F(Extended, imagemVersao) F(Integer, marcaId) F(Text, marcaNome) F(Text, nome)
ICA_MESSAGE_CLASS(TModelosClass, ICA_TModelosClass)

#define ICA_TVersoesClass(F)                                                                                 \
    F(Integer, AnoFinal) F(Integer, AnoInicial) F(Boolean, EmLinha) F(Text, FipeId) F(List<Text>, Fotos)     \
    F(List<Text>, FotosWithVersion) F(Integer, Id) F(Integer, MarcaId) F(Integer, ModeloId)                  \
    F(Extended, ModeloImagemVersao) F(Integer, MolicarId) F(Text, Nome) F(List<Integer>, Opcionais)          \
    F(Extended, PrecoZeroKm)
ICA_MESSAGE_CLASS(TVersoesClass, ICA_TVersoesClass)

#define ICA_TProvedoresClass(F)                                                                             \
    F(Text, Feature1Name) F(Integer, Id) F(Text, Name) F(Text, Priority1Name) F(Text, Priority2Name)        \
    F(Text, Priority3Name) F(Text, Priority4Name) F(Text, Priority5Name) F(Text, Segmento)
ICA_MESSAGE_CLASS(TProvedoresClass, ICA_TProvedoresClass)

#define ICA_Cotacao(F)                                                                                      \
    F(Integer, anoModelo) F(Boolean, hasMassaCritica) F(Extended, precoFipe) F(Extended, precoMaximo)       \
    F(Extended, precoMedio) F(Extended, precoMinimo) F(Extended, totalAnuncios) F(Text, ufId)               \
    F(Extended, versaoId)
ICA_MESSAGE_CLASS(TCotacaoBrasilClass, ICA_Cotacao)
ICA_MESSAGE_CLASS(TCotacaoUFClass, ICA_Cotacao)

#define ICA_TPrecosClass(F)                                                                                 \
    F(Integer, anoModelo) F(Ref<TCotacaoBrasilClass>, cotacaoBrasil) F(Ref<TCotacaoUFClass>, cotacaoUF)     \
    F(Extended, precoFipe) F(Text, ufId) F(Extended, versaoId) F(Boolean, zeroKm)
ICA_MESSAGE_CLASS(TPrecosClass, ICA_TPrecosClass)

#define ICA_TDealerPublishPlansClass(F)                                                                     \
    F(Integer, id) F(Integer, dealerId) F(Integer, publishProviderId) F(Boolean, zeroKm)                    \
    F(Integer, priority1Qty) F(Integer, priority2Qty) F(Integer, priority3Qty) F(Integer, priority4Qty)     \
    F(Integer, priority5Qty) F(Integer, feature1Qty) F(Integer, feature2Qty) F(Integer, feature3Qty)
ICA_MESSAGE_CLASS(TDealerPublishPlansClass, ICA_TDealerPublishPlansClass)

#define ICA_TDealersClass(F)                                                                                \
    F(Integer, id) F(Text, name) F(Extended, cnpj) F(Text, phone) F(Extended, latitude)                     \
    F(Extended, longitude) F(Text, address) F(Extended, city) F(Text, estate) F(Extended, imagemVersao)     \
    F(List<TDealerPublishPlansClass>, dealerPublishPlans) F(Text, segments)
ICA_MESSAGE_CLASS(TDealersClass, ICA_TDealersClass)

#define ICA_TLeadsAnuncioClass(F)                                                                           \
    F(Variant, anoModelo) F(Integer, anuncianteId) F(Variant, anuncioId) F(Double, data) F(Double, leadId)  \
    F(Text, mensagem) F(Variant, placa) F(Boolean, preanaliseFinanciamento) F(Variant, precoVeiculo)        \
    F(Integer, statusLead) F(Text, titulo) F(Extended, versaoId)
ICA_MESSAGE_CLASS(TLeadsAnuncioClass, ICA_TLeadsAnuncioClass)

#define ICA_TLeadsFinanciamentoClass(F)                                                                     \
    F(Integer, anoModelo) F(Variant, anuncioId) F(Boolean, completo) F(Double, data)                        \
    F(Variant, entradaPretendida) F(Double, fichaFinanciamentoId) F(Boolean, fichaPreanalisada)             \
    F(Boolean, hasCondicoesPretendidas) F(Text, mensagem) F(Variant, numeroParcelas) F(Text, placa)         \
    F(Extended, precoVeiculo) F(Variant, propostaCredlineId) F(Text, statusProposta) F(Text, titulo)        \
    F(Variant, valorParcela) F(Extended, versaoId)
ICA_MESSAGE_CLASS(TLeadsFinanciamentoClass, ICA_TLeadsFinanciamentoClass)

#define ICA_TLeadsClass(F)                                                                                  \
    F(Text, allTelefones) F(Integer, AnuncianteId) F(Variant, cidadeId) F(Variant, cpf)                     \
    F(Double, dataUltimaInteracao) F(Text, ddd) F(Text, email) F(Text, inconsistencias)                     \
    F(Boolean, hasFinanciamentoPreanalisado) F(Boolean, hasFinanciamentoAprovado)                           \
    F(Boolean, hasFinanciamentoReprovado) F(Boolean, hasFichaCompleta)                                      \
    F(List<TLeadsAnuncioClass>, leadsAnuncio) F(List<TLeadsFinanciamentoClass>, leadsFinanciamento)         \
    F(Text, nome) F(Variant, parcelaPreAnalisada) F(List<Text>, telefones)
ICA_MESSAGE_CLASS(TLeadsClass, ICA_TLeadsClass)

#define ICA_OperationRequest(F)                                                                             \
    F(Extended, Installments) F(Extended, TotalValue) F(Extended, UpfrontValue) F(Text, VehicleFipeCode)    \
    F(Text, VehicleMake) F(Text, VehicleModel) F(Text, VehicleModelYear) F(Text, VehicleMolicarCode)        \
    F(Text, VehicleSellerDocument) F(Text, VehicleSellerType)
ICA_MESSAGE_CLASS(TOperationRequestClass, ICA_OperationRequest)

#define ICA_Phone(F) \
    F(Integer, AreaCode) F(Integer, CountryCode) F(Extended, Extension) F(Extended, Number) F(Text, PhoneType)
ICA_MESSAGE_CLASS(TCommercialPhoneClass, ICA_Phone)
ICA_MESSAGE_CLASS(TPersonalPhonesClass, ICA_Phone)

#define ICA_TProfessionalDataClass(F)                                                                       \
    F(Text, BrazilianCNPJ) F(Ref<TCommercialPhoneClass>, CommercialPhone) F(Text, CompanyName)              \
    F(Extended, Income) F(Text, Occupation) F(Extended, OtherIncomes) F(Text, Profession)
ICA_MESSAGE_CLASS(TProfessionalDataClass, ICA_TProfessionalDataClass)

#define ICA_TResidentialAddressClass(F)                                                                     \
    F(Text, Address) F(Text, City) F(Text, Complement) F(Text, Country) F(Text, Neighborhood)               \
    F(Text, Number) F(Text, State) F(Text, ZipCode)
ICA_MESSAGE_CLASS(TResidentialAddressClass, ICA_TResidentialAddressClass)

#define ICA_TIdentityDocumentsClass(F)                                                                      \
    F(Text, DocumentIssuer) F(Date, DocumentIssuingDate) F(Text, DocumentLocation) F(Text, DocumentNumber)  \
    F(Text, DocumentType)
ICA_MESSAGE_CLASS(TIdentityDocumentsClass, ICA_TIdentityDocumentsClass)

#define ICA_TPartnerClass(F) F(Text, Cpf) F(Text, FullName) F(Extended, IncomeTotalValue)
ICA_MESSAGE_CLASS(TPartnerClass, ICA_TPartnerClass)

#define ICA_TClientClass(F)                                                                                 \
    F(Text, alternateEmail) F(Date, birthDate) F(Text, cpf) F(Text, email)                                  \
    F(List<TIdentityDocumentsClass>, identityDocuments) F(Text, maritalStatus) F(Text, motherName)          \
    F(Text, name) F(Ref<TPartnerClass>, partner) F(List<TPersonalPhonesClass>, personalPhones)              \
    F(Ref<TProfessionalDataClass>, professionalData) F(Ref<TResidentialAddressClass>, residentialAddress)
ICA_MESSAGE_CLASS(TClientClass, ICA_TClientClass)

#define ICA_TTransacaoClass(F) \
    F(Ref<TClientClass>, client) F(Text, id) F(Ref<TOperationRequestClass>, operationRequest)
ICA_MESSAGE_CLASS(TTransacaoClass, ICA_TTransacaoClass)

#define ICA_TTransacoesClass(F) \
    F(Ref<TClientClass>, Client) F(Text, Id) F(Ref<TOperationRequestClass>, OperationRequest)
ICA_MESSAGE_CLASS(TTransacoesClass, ICA_TTransacoesClass)

#define ICA_TClientClassAlternate(F) F(Text, cpf)
ICA_MESSAGE_CLASS(TClientClassAlternate, ICA_TClientClassAlternate)

#define ICA_TTransacaoClassAlternate(F) F(Ref<TClientClassAlternate>, client) F(Variant, id)
ICA_MESSAGE_CLASS(TTransacaoClassAlternate, ICA_TTransacaoClassAlternate)

#define ICA_TRetornoService51Ret(F) F(Variant, id) F(Variant, status) F(Variant, message)
ICA_MESSAGE_CLASS(TRetornoService51Ret, ICA_TRetornoService51Ret)

ICA_MESSAGE_CLASS(TFinanceOperationRequestedClass, ICA_OperationRequest)

#define ICA_TFinanceOperationOptionsClass(F)                                                                \
    F(Extended, EffectiveInterest) F(Extended, InstallmentValue) F(Extended, Installments)                  \
    F(Extended, NominalInterest) F(Extended, TotalValue) F(Extended, UpfrontValue) F(Text, VehicleFipeCode) \
    F(Text, VehicleMake) F(Text, VehicleModel) F(Text, VehicleModelYear) F(Text, VehicleMolicarCode)        \
    F(Text, VehicleSellerDocument) F(Text, VehicleSellerType)
ICA_MESSAGE_CLASS(TFinanceOperationOptionsClass, ICA_TFinanceOperationOptionsClass)

#define ICA_TMissingFieldsForCreditAnalysisClass(F) F(Text, ErrorType) F(Text, FieldName) F(Text, Message)
ICA_MESSAGE_CLASS(TMissingFieldsForCreditAnalysisClass, ICA_TMissingFieldsForCreditAnalysisClass)

#define ICA_TRetornoClass(F)                                                                                \
    F(List<Text>, ApprovalConditions) F(Text, Bank) F(Text, BankTransactionId)                              \
    F(List<TFinanceOperationOptionsClass>, FinanceOperationOptions)                                         \
    F(Ref<TFinanceOperationRequestedClass>, FinanceOperationRequested) F(Text, FlowURL)                     \
    F(List<TMissingFieldsForCreditAnalysisClass>, MissingFieldsForCreditAnalysis) F(Text, Status)
ICA_MESSAGE_CLASS(TRetornoClass, ICA_TRetornoClass)

#define ICA_TOperacaoVendaCliente(F) F(Text, CPFCNPJ) F(Text, TipoPessoa) F(Text, Nome)
ICA_MESSAGE_CLASS(TOperacaoVendaCliente, ICA_TOperacaoVendaCliente)

#define ICA_TOperacaoVendaVeiculo(F) \
    F(Text, Chassi) F(Text, Marca) F(Text, Modelo) F(Text, Versao) F(Boolean, ZeroKm)
ICA_MESSAGE_CLASS(TOperacaoVendaVeiculo, ICA_TOperacaoVendaVeiculo)

#define ICA_TOperacaoVendaNegociacao(F) \
    F(Text, DataVenda) F(Integer, NumeroNota) F(Integer, ValorVenda) F(Integer, ValorFinanciado)
ICA_MESSAGE_CLASS(TOperacaoVendaNegociacao, ICA_TOperacaoVendaNegociacao)

#define ICA_TOperacaoVendaFinanceira(F) F(Text, CNPJ) F(Text, Nome)
ICA_MESSAGE_CLASS(TOperacaoVendaFinanceira, ICA_TOperacaoVendaFinanceira)

// A new sale already holds its four parts.
#define ICA_TOperacaoVendaDetalhe(F)                                                                        \
    F(Part<TOperacaoVendaCliente>, Cliente) F(Part<TOperacaoVendaVeiculo>, Veiculo)                         \
    F(Part<TOperacaoVendaNegociacao>, Negociacao) F(Part<TOperacaoVendaFinanceira>, Financeira)
ICA_MESSAGE_CLASS(TOperacaoVendaDetalhe, ICA_TOperacaoVendaDetalhe)

// A contact built locally from a lead; never sent.
#define ICA_TContato(F)                                                                                     \
    F(Variant, Empresa) F(Variant, Revenda) F(Text, CidadeRevenda) F(Text, Nome) F(Integer, DDD)            \
    F(Integer, Telefone) F(List<Text>, Telefones) F(Double, CPF) F(Text, Descricao) F(Text, Interesse)      \
    F(Text, Modelo) F(Text, Email) F(Double, LeadId) F(Double, FinanciamentoId) F(Double, PrecoPretendido)
ICA_MESSAGE_CLASS(TContato, ICA_TContato)

// ---- requests, one per service number --------------------------------------------------------------------

#define ICA_TEnvioServico0Class(F) F(Text, NovoEndereco)
ICA_MESSAGE_CLASS(TEnvioServico0Class, ICA_TEnvioServico0Class)

#define ICA_TEnvioServico1Class(F) F(Ref<TCredenciaisClass>, Credenciais)
ICA_MESSAGE_CLASS(TEnvioServico1Class, ICA_TEnvioServico1Class)

#define ICA_Cnpj(F) F(Text, CNPJ)
ICA_MESSAGE_CLASS(TEnvioServico2Class, ICA_Cnpj)
ICA_MESSAGE_CLASS(TEnvioServico4Class, ICA_Cnpj)
ICA_MESSAGE_CLASS(TEnvioServico7Class, ICA_Cnpj)
ICA_MESSAGE_CLASS(TEnvioServico9Class, ICA_Cnpj)
ICA_MESSAGE_CLASS(TEnvioServico11Class, ICA_Cnpj)
ICA_MESSAGE_CLASS(TEnvioServico50Class, ICA_Cnpj)

#define ICA_CnpjSegmento(F) F(Text, CNPJ) F(Text, Segmento)
ICA_MESSAGE_CLASS(TEnvioServico3Class, ICA_CnpjSegmento)
ICA_MESSAGE_CLASS(TEnvioServico5Class, ICA_CnpjSegmento)
ICA_MESSAGE_CLASS(TEnvioServico6Class, ICA_CnpjSegmento)

#define ICA_TEnvioServico8Class(F) F(Text, CNPJ) F(Text, Segmento) F(Integer, MarcaID)
ICA_MESSAGE_CLASS(TEnvioServico8Class, ICA_TEnvioServico8Class)

#define ICA_TEnvioServico10Class(F) \
    F(Integer, Ano) F(Text, CNPJ) F(Integer, Km) F(Text, UF) F(Extended, VersaoID)
ICA_MESSAGE_CLASS(TEnvioServico10Class, ICA_TEnvioServico10Class)

#define ICA_CnpjDealer(F) F(Text, CNPJ) F(Integer, DealerID)
ICA_MESSAGE_CLASS(TEnvioServico12Class, ICA_CnpjDealer)
ICA_MESSAGE_CLASS(TEnvioServico20Class, ICA_CnpjDealer)

#define ICA_AnuncioEnvio(F) F(Ref<TAnuncioClass>, Anuncio) F(Text, CNPJ) F(Integer, DealerID)
ICA_MESSAGE_CLASS(TEnvioServico13Class, ICA_AnuncioEnvio)
ICA_MESSAGE_CLASS(TEnvioServico16Class, ICA_AnuncioEnvio)

#define ICA_AnuncioId(F) F(Integer, AnuncioID) F(Text, CNPJ) F(Integer, DealerID)
ICA_MESSAGE_CLASS(TEnvioServico14Class, ICA_AnuncioId)
ICA_MESSAGE_CLASS(TEnvioServico15Class, ICA_AnuncioId)

#define ICA_TEnvioServico17Class(F) \
    F(Integer, AnuncioID) F(Text, CNPJ) F(Integer, DealerID) F(Ref<TImagemClass>, Imagem)
ICA_MESSAGE_CLASS(TEnvioServico17Class, ICA_TEnvioServico17Class)

#define ICA_TEnvioServico18Class(F) F(Integer, AnuncioID) F(Text, CNPJ) F(Integer, DealerID) F(Integer, ImagemID)
ICA_MESSAGE_CLASS(TEnvioServico18Class, ICA_TEnvioServico18Class)

#define ICA_TEnvioServico19Class(F) F(Integer, AnuncioID) F(Text, CNPJ) F(Integer, DealerID) F(Text, Ordem)
ICA_MESSAGE_CLASS(TEnvioServico19Class, ICA_TEnvioServico19Class)

#define ICA_TEnvioServico21Class(F) F(Text, CNPJ) F(Text, DataInicio) F(Integer, DealerID)
ICA_MESSAGE_CLASS(TEnvioServico21Class, ICA_TEnvioServico21Class)

#define ICA_TEnvioServico51ClassAlternate(F) F(Text, CNPJ) F(Ref<TTransacaoClassAlternate>, Transacao)
ICA_MESSAGE_CLASS(TEnvioServico51ClassAlternate, ICA_TEnvioServico51ClassAlternate)

#define ICA_TEnvioServico52Class(F) F(Text, CNPJ) F(Text, TransacaoID)
ICA_MESSAGE_CLASS(TEnvioServico52Class, ICA_TEnvioServico52Class)

#define ICA_TEnvioServico53Class(F) F(Text, CNPJ) F(Ref<TTransacaoClass>, Transacao)
ICA_MESSAGE_CLASS(TEnvioServico53Class, ICA_TEnvioServico53Class)

#define ICA_TEnvioServico54Class(F) F(Text, Banco) F(Text, CNPJ) F(Text, TransacaoID)
ICA_MESSAGE_CLASS(TEnvioServico54Class, ICA_TEnvioServico54Class)

// Service 80: a new sale already holds its whole tree.
#define ICA_TOperacaoVenda(F) F(Text, CNPJ) F(Part<TOperacaoVendaDetalhe>, Venda)
ICA_MESSAGE_CLASS(TOperacaoVenda, ICA_TOperacaoVenda)

#define ICA_TCancelamentoVenda(F) F(Text, CNPJ) F(Double, OperacaoId)
ICA_MESSAGE_CLASS(TCancelamentoVenda, ICA_TCancelamentoVenda)

// ---- replies ---------------------------------------------------------------------------------------------

#define ICA_StatusOnly(F) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico0Class, ICA_StatusOnly)
ICA_MESSAGE_CLASS(TRetornoServico1Class, ICA_StatusOnly)

#define ICA_TRetornoServico2Class(F) F(List<TCoresClass>, Cores) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico2Class, ICA_TRetornoServico2Class)
#define ICA_TRetornoServico3Class(F) F(List<TAcessoriosClass>, Acessorios) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico3Class, ICA_TRetornoServico3Class)
#define ICA_TRetornoServico4Class(F) F(List<TCombustiveisClass>, Combustiveis) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico4Class, ICA_TRetornoServico4Class)
#define ICA_TRetornoServico5Class(F) F(List<TMarcasClass>, Marcas) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico5Class, ICA_TRetornoServico5Class)
#define ICA_TRetornoServico6Class(F) F(List<TModelosClass>, Modelos) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico6Class, ICA_TRetornoServico6Class)
#define ICA_TRetornoServico7Class(F) F(Ref<TStatusClass>, Status) F(List<TTransmissoesClass>, Transmissoes)
ICA_MESSAGE_CLASS(TRetornoServico7Class, ICA_TRetornoServico7Class)
#define ICA_TRetornoServico8Class(F) F(Ref<TStatusClass>, Status) F(List<TVersoesClass>, Versoes)
ICA_MESSAGE_CLASS(TRetornoServico8Class, ICA_TRetornoServico8Class)
#define ICA_TRetornoServico9Class(F) F(List<TProvedoresClass>, Provedores) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico9Class, ICA_TRetornoServico9Class)
#define ICA_TRetornoServico10Class(F) F(Ref<TPrecosClass>, Precos) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico10Class, ICA_TRetornoServico10Class)
#define ICA_TRetornoServico11Class(F) F(List<TDealersClass>, Dealers) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico11Class, ICA_TRetornoServico11Class)
#define ICA_TRetornoServico12Class(F) F(List<TAnunciosClass>, Anuncios) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico12Class, ICA_TRetornoServico12Class)

#define ICA_TextRetorno(F) F(Text, Retorno) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico13Class, ICA_TextRetorno)
ICA_MESSAGE_CLASS(TRetornoServico14Class, ICA_TextRetorno)
ICA_MESSAGE_CLASS(TRetornoServico15Class, ICA_TextRetorno)
ICA_MESSAGE_CLASS(TRetornoServico16Class, ICA_TextRetorno)
ICA_MESSAGE_CLASS(TRetornoServico18Class, ICA_TextRetorno)
ICA_MESSAGE_CLASS(TRetornoServico19Class, ICA_TextRetorno)
ICA_MESSAGE_CLASS(TRetornoServico53Class, ICA_TextRetorno)

#define ICA_TRetornoServico17Class(F) F(Integer, Retorno) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico17Class, ICA_TRetornoServico17Class)

#define ICA_LeadsRetorno(F) F(List<TLeadsClass>, Leads) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico20Class, ICA_LeadsRetorno)
ICA_MESSAGE_CLASS(TRetornoServico21Class, ICA_LeadsRetorno)

#define ICA_TRetornoServico50Class(F) F(Ref<TStatusClass>, Status) F(List<TTransacoesClass>, Transacoes)
ICA_MESSAGE_CLASS(TRetornoServico50Class, ICA_TRetornoServico50Class)
#define ICA_TRetornoServico51Class(F) F(Ref<TStatusClass>, Status) F(Ref<TRetornoService51Ret>, Retorno)
ICA_MESSAGE_CLASS(TRetornoServico51Class, ICA_TRetornoServico51Class)
#define ICA_TRetornoServico52Class(F) F(Ref<TStatusClass>, Status) F(Ref<TTransacaoClass>, Transacao)
ICA_MESSAGE_CLASS(TRetornoServico52Class, ICA_TRetornoServico52Class)
#define ICA_TRetornoServico54Class(F) F(Ref<TRetornoClass>, Retorno) F(Ref<TStatusClass>, Status)
ICA_MESSAGE_CLASS(TRetornoServico54Class, ICA_TRetornoServico54Class)

#define ICA_TOperacaoVendaRetorno(F) F(Ref<TStatusOperacao>, Status) F(Double, OperacaoId)
ICA_MESSAGE_CLASS(TOperacaoVendaRetorno, ICA_TOperacaoVendaRetorno)
#define ICA_TCancelamentoVendaRetorno(F) F(Ref<TStatusOperacao>, Status)
ICA_MESSAGE_CLASS(TCancelamentoVendaRetorno, ICA_TCancelamentoVendaRetorno)

}  // namespace icarros
