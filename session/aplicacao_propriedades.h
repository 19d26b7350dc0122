#pragma once

// The session object's plain properties, grouped by what they hold: X(type, name). TAplicacao expands the
// list into a private field F<name>, a read accessor <name>() and a write accessor Set<name>(value) each,
// with no check and no side effect. PosicaoForm and BrisarVW have accessors of their own and are not listed.
// Every field starts at zero, False or empty; the constructor sets the few that start otherwise.

// Configuration and connection: the set-up files, the database kind and the connection data.
#define TAPLICACAO_CONEXAO(X)                                                                                  \
    X(QString, LocalServidor)                                                                                  \
    X(QString, Conexao)                                                                                        \
    X(QString, VersaoBD)                                                                                       \
    X(QString, BancoDados)                                                                                     \
    X(QString, DataBase)                                                                                       \
    X(QString, Espelhado)                                                                                      \
    X(QString, Porta)                                                                                          \
    X(QString, DirAtualizacao)                                                                                 \
    X(QString, DirAtualizacaoScript)                                                                           \
    X(QString, SenhadoBanco)                                                                                   \
    X(QString, DriverBanco)                                                                                    \
    X(int, VersaoSQLServer)                                                                                    \
    X(QString, UsuarioOracle)                                                                                  \
    X(bool, UsuarioPadraoFirebird)                                                                             \
    X(QString, Redirecionador)                                                                                 \
    X(int, TempoLock)                                                                                          \
    X(QString, LoginPadrao)                                                                                    \
    X(QString, SenhaPadrao)                                                                                    \
    X(QString, EditorPadrao)                                                                                   \
    X(int, Idioma)                                                                                             \
    X(QString, ModuloDanfe)                                                                                    \
    X(QString, sPbMsgBrisarWeb)

// Session environment (PosicaoForm and BrisarVW are declared by hand).
#define TAPLICACAO_AMBIENTE(X)                                                                                 \
    X(QString, IP)                                                                                             \
    X(int, UltimoMenuChamado)                                                                                  \
    X(QString, Sistema)                                                                                        \
    X(bool, MostrarParametrosVW)

// Automatic login and scheduled runs.
#define TAPLICACAO_AUTOMATICO(X)                                                                               \
    X(bool, ELoginAutomatico)                                                                                  \
    X(QString, MenuLoginAutomatico)                                                                            \
    X(QString, ProcessoLoginAutomatico)                                                                        \
    X(int, ProcessoAgenda)                                                                                     \
    X(QString, AgendDest)                                                                                      \
    X(QString, AgendCamin)                                                                                     \
    X(QString, Extensao_agendaProc)                                                                            \
    X(bool, FecharAposExecucao)

// The logged-in user.
#define TAPLICACAO_USUARIO(X)                                                                                  \
    X(int, Usuario)                                                                                            \
    X(QString, LoginUsuario)                                                                                   \
    X(QString, NomeUsuario)                                                                                    \
    X(QString, StatusUsuario)                                                                                  \
    X(int, GrupoUsu)                                                                                           \
    X(int, Gerente)                                                                                            \
    X(double, Pct_Usuario)                                                                                     \
    X(double, Pct_Usuario_MO)                                                                                  \
    X(double, Limite_Credito_Usu)                                                                              \
    X(int, TempoMaximo)                                                                                        \
    X(int, LogMinutos)                                                                                         \
    X(TDateTime, DtaUltTrocaSenha)                                                                             \
    X(bool, UsuarioSenhaExpirada)                                                                              \
    X(bool, UsuarioTrocaSenha)                                                                                 \
    X(QString, RamalUsuario)                                                                                   \
    X(QString, Modalidade)                                                                                     \
    X(int, VendedorUsuario)                                                                                    \
    X(int, DepartamentoUsuario)                                                                                \
    X(int, MecanicoUsuario)                                                                                    \
    X(int, CaixaUsuarioRevenda)                                                                                \
    X(int, ImpressoraUsuarioRomaneio)

// Company, dealer and processing date.
#define TAPLICACAO_REVENDA(X)                                                                                  \
    X(int, Empresa)                                                                                            \
    X(int, Revenda)                                                                                            \
    X(TDateTime, DataProcessamento)                                                                            \
    X(TDateTime, DataEncerramento)                                                                             \
    X(QString, NomeEmpresa)                                                                                    \
    X(QString, RazaoSocial)                                                                                    \
    X(QString, NomeFantasia)                                                                                   \
    X(QString, CNPJ)                                                                                           \
    X(int, ClienteRevenda)                                                                                     \
    X(QString, RevendaMontadora)                                                                               \
    X(int, QtdHorasDifServidor)                                                                                \
    X(QString, Marca)                                                                                          \
    X(QString, TipoMarca)                                                                                      \
    X(QString, UFRevenda)                                                                                      \
    X(QString, DirArquivos)                                                                                    \
    X(QString, DirArquivosExportacao)                                                                          \
    X(bool, Regime_Pecas_ST)                                                                                   \
    X(bool, Tributa_IPI_Pecas)                                                                                 \
    X(bool, Homologacao)                                                                                       \
    X(bool, UsaPAFECF)                                                                                         \
    X(bool, IntegraICarros)

// Price policies and vehicle prices.
#define TAPLICACAO_POLITICAS(X)                                                                                \
    X(double, Politica_1)                                                                                      \
    X(double, Politica_2)                                                                                      \
    X(double, Politica_3)                                                                                      \
    X(double, Politica_4)                                                                                      \
    X(QString, Des_Politica_1)                                                                                 \
    X(QString, Des_Politica_2)                                                                                 \
    X(QString, Des_Politica_3)                                                                                 \
    X(QString, Des_Politica_4)                                                                                 \
    X(QString, Politica_Unica)                                                                                 \
    X(int, Politica_Atual)                                                                                     \
    X(bool, Usa_Politica_Preco)                                                                                \
    X(bool, Usa_Preco_Pacote)                                                                                  \
    X(bool, Usa_Preco_Edicao)

// Workshop agenda.
#define TAPLICACAO_AGENDA(X)                                                                                   \
    X(int, ClienteOSGarantiaFabrica)                                                                           \
    X(TDateTime, DataLembrar)                                                                                  \
    X(TDateTime, DataPreAgendado)                                                                              \
    X(TDateTime, DataToleranciaPre)                                                                            \
    X(TDateTime, DataToleranciaLem)

// NF-e settings.
#define TAPLICACAO_NFE(X)                                                                                      \
    X(int, NfeAmbiente)                                                                                        \
    X(int, NfeCodigoUf)                                                                                        \
    X(QString, NfeTipoUtilizacao)                                                                              \
    X(QString, WsIntegracaoNfe)                                                                                \
    X(QString, PathSchemaNfe)                                                                                  \
    X(QString, NfeCertificado)                                                                                 \
    X(QString, PathCertificado)                                                                                \
    X(QString, PasswordCertificado)                                                                            \
    X(QString, PathNfeEmitida)                                                                                 \
    X(QString, WsRecepcaoDpec)                                                                                 \
    X(QString, TipoContingenciaNFe)                                                                            \
    X(QString, TipoContingenciaSVC)                                                                            \
    X(QString, VersaoNfeOrigem)                                                                                \
    X(QString, VersaoNfeSVC)                                                                                   \
    X(QString, SincroniaNfeOrigem)                                                                             \
    X(QString, SincroniaNfeSVC)                                                                                \
    X(QString, WsNfeRecepcao)                                                                                  \
    X(QString, WsNfeRetRecepcao)                                                                               \
    X(QString, WsNfeCancelamento)                                                                              \
    X(QString, WsNfeInutilizacao)                                                                              \
    X(QString, WsNfeConsultaProtocolo)                                                                         \
    X(QString, WsNfeStatusServico)                                                                             \
    X(QString, WsNfeEvento)                                                                                    \
    X(QString, WsNfeCartaCorrecao)                                                                             \
    X(QString, WsNfeManifestoDest)                                                                             \
    X(QString, WsNfeDistribuicaoDFe)                                                                           \
    X(QString, WsNfeRecepcaoSVC)                                                                               \
    X(QString, WsNfeRetRecepcaoSVC)                                                                            \
    X(QString, WsNfeCancelamentoSVC)                                                                           \
    X(QString, WsNfeInutilizacaoSVC)                                                                           \
    X(QString, WsNfeConsultaProtocoloSVC)                                                                      \
    X(QString, WsNfeStatusServicoSVC)                                                                          \
    X(QString, WsNfeEventoSVC)                                                                                 \
    X(QString, WsNfeCartaCorrecaoSVC)                                                                          \
    X(bool, UsaNFCe)                                                                                           \
    X(QString, UrlSivornClient)                                                                                \
    X(QString, DiretorioTxtContigencia)                                                                        \
    X(bool, bPbEmiteNFCeContingencia)                                                                          \
    X(int, Tempo_Espera_NFe)

// Memory statistics.
#define TAPLICACAO_MEMORIA(X)                                                                                  \
    X(int, PctMaxMemoriaUsada)                                                                                 \
    X(int, PctMemoriaUsada)                                                                                    \
    X(QString, StrMensagem)                                                                                    \
    X(QString, NomeArquivoLog)                                                                                 \
    X(double, MemoriaUtilizada)                                                                                \
    X(int, MemoriaPrograma)                                                                                    \
    X(int, ProcessID)

// Executive-information settings; OcultoEIS selects the silent mode.
#define TAPLICACAO_EIS(X)                                                                                      \
    X(bool, OcultoEIS)                                                                                         \
    X(QString, ArquivoEIS)                                                                                     \
    X(QString, SenhaEIS)                                                                                       \
    X(QString, AnoMesEIS)                                                                                      \
    X(QString, EmpresaUsuEIS)                                                                                  \
    X(QString, RevendaUsuEIS)                                                                                  \
    X(QString, ModuloEIS)                                                                                      \
    X(QString, ModulosEIS)                                                                                     \
    X(QString, VersaoEIS)                                                                                      \
    X(QString, EmpRevAutoEIS)                                                                                  \
    X(int, EmpresaEIS)                                                                                         \
    X(int, RevendaEIS)                                                                                         \
    X(int, MesEIS)                                                                                             \
    X(int, AnoEIS)                                                                                             \
    X(bool, LogadoEIS)                                                                                         \
    X(bool, ModificadoEIS)                                                                                     \
    X(bool, AtualizacaoDiretaEIS)                                                                              \
    X(bool, ConsideraMovCCustoEIS)

// Tax and business inputs carried for the module libraries.
#define TAPLICACAO_FISCAL(X)                                                                                   \
    X(int, Codigo_do_Cliente)                                                                                  \
    X(int, Nr_Contato)                                                                                         \
    X(int, SinalizadorGM)                                                                                      \
    X(int, NroPreVenda)                                                                                        \
    X(QString, UF_do_Cliente)                                                                                  \
    X(QString, Calcula_ICMRet_Venda_DE)                                                                        \
    X(QString, sPbUsaPISCOFINSVeicUsados)                                                                      \
    X(QString, SepararNotasPecasST)                                                                            \
    X(QString, UsuarioGWM)                                                                                     \
    X(QString, SenhaGWM)                                                                                       \
    X(bool, Servico_ICMS)                                                                                      \
    X(bool, ConsGerencialPecas)                                                                                \
    X(bool, VisualizarOrdemCompra)                                                                             \
    X(bool, Interesse_Obrigatorio)                                                                             \
    X(bool, Interesse_Gravado)                                                                                 \
    X(bool, EhNFJaEmitida)                                                                                     \
    X(bool, EhPreVenda)

// Point of sale, fiscal printer and card payments: texts.
#define TAPLICACAO_PDV_TEXTOS(X)                                                                               \
    X(QString, sPbCodigoMD5)                                                                                   \
    X(QString, Caixa)                                                                                          \
    X(QString, ControlaECF_SC)                                                                                 \
    X(QString, BancoPadrao)                                                                                    \
    X(QString, Mensagem_Cupom)                                                                                 \
    X(QString, TextoNFiscal)                                                                                   \
    X(QString, DiretorioCupomRemoto)                                                                           \
    X(QString, DiretorioRetornoTxt)                                                                            \
    X(QString, DiretorioReqHiperCard)                                                                          \
    X(QString, DiretorioRespHiperCard)                                                                         \
    X(QString, DiretorioReqGP)                                                                                 \
    X(QString, DiretorioRespGP)                                                                                \
    X(QString, DiretorioReqTB)                                                                                 \
    X(QString, DiretorioRespTB)                                                                                \
    X(QString, DiretorioReqSW)                                                                                 \
    X(QString, DiretorioRespSW)                                                                                \
    X(QString, DiretorioBKP)                                                                                   \
    X(QString, sPbDirCupons)                                                                                   \
    X(QString, sPbNroLaudoPAFECF)                                                                              \
    X(QString, DiretorioXMLCupom)                                                                              \
    X(QString, sPbContatoUltimoCupom)                                                                          \
    X(QString, sPbNroUltimoCupom)                                                                              \
    X(QString, sPbTipoTranUltimoCupom)                                                                         \
    X(QString, sPbTipoOSUltimoCupom)                                                                           \
    X(QString, sPbOrigemUltimoCupom)                                                                           \
    X(QString, sPbFatOperacaoUltimoCupom)                                                                      \
    X(QString, sPbTipoNFOSUltimoCupom)                                                                         \
    X(QString, sPbOperacaoUltimoCupom)                                                                         \
    X(QString, sPbSenhaUsuario)                                                                                \
    X(QString, sPbGerarCupomFiscal)                                                                            \
    X(QString, sPbCupomEmitidoOK)                                                                              \
    X(QString, sPbNroImpressoraFiscal)                                                                         \
    X(QString, sPbNroSerieImpressoraFiscal)                                                                    \
    X(QString, sPbModeloImpressoraFiscal)                                                                      \
    X(QString, spbNomeArqReq9Anexo10)                                                                          \
    X(QString, sPbNomeArqCriptografado)                                                                        \
    X(QString, sPbContatoPV)                                                                                   \
    X(QString, sPbNumeroOrcamentoPV)                                                                           \
    X(QString, sPbNomeArquivoCupom)                                                                            \
    X(QString, sPbMensagemRegEsp)                                                                              \
    X(QString, spbChavePublica)                                                                                \
    X(QString, sPbChavePrivada)                                                                                \
    X(QString, Host)                                                                                           \
    X(QString, TarnekTefPasta)                                                                                 \
    X(QString, TarnekTefPastaReq)

// Point of sale, fiscal printer and card payments: switches and numbers.
#define TAPLICACAO_PDV_VALORES(X)                                                                              \
    X(bool, bPbEhPafECF)                                                                                       \
    X(bool, bPbUsaTEF)                                                                                         \
    X(bool, bPbUsouUsaComprovanteNaoFiscalVinculado)                                                           \
    X(bool, HomologTEF)                                                                                        \
    X(bool, EntraFrenteCaixa)                                                                                  \
    X(bool, EmiteCupomConcomitante)                                                                            \
    X(bool, EhEmissaoPreVendaRedZ)                                                                             \
    X(bool, ehCupomConcomitante)                                                                               \
    X(bool, CondFinanc)                                                                                        \
    X(bool, CondFatur)                                                                                         \
    X(bool, CondChequePre)                                                                                     \
    X(bool, CondCartao)                                                                                        \
    X(bool, Cod_Item)                                                                                          \
    X(bool, Chama_Bloqueto)                                                                                    \
    X(bool, Hiper_Card)                                                                                        \
    X(bool, Rede_Padrao)                                                                                       \
    X(bool, Tec_Ban)                                                                                           \
    X(bool, Usa_ECF)                                                                                           \
    X(bool, Emitir_2Via_Cupom)                                                                                 \
    X(bool, bPbInformaMotivoRenegociacao)                                                                      \
    X(bool, bPbInformalOTE)                                                                                    \
    X(bool, bPbDedicado)                                                                                       \
    X(bool, bPbDedicadoSW)                                                                                     \
    X(bool, bPbDiscado)                                                                                        \
    X(bool, bPbConsultaCheque)                                                                                 \
    X(bool, UsaTarnekTef)                                                                                      \
    X(int, Impressora)                                                                                         \
    X(int, PortaECF)                                                                                           \
    X(int, PosicaoPorta)                                                                                       \
    X(int, Qtd_cupons_TEF)                                                                                     \
    X(int, Tempo_Atualizacao)                                                                                  \
    X(int, Tempo_Nota)                                                                                         \
    X(int, iPbCodPdv)                                                                                          \
    X(int, iPbUltTEFVinc)                                                                                      \
    X(double, dPbUltimoVlrNaoFiscal)

// Every plain property, in the order above.
#define TAPLICACAO_PROPRIEDADES(X)                                                                             \
    TAPLICACAO_CONEXAO(X)                                                                                      \
    TAPLICACAO_AMBIENTE(X)                                                                                     \
    TAPLICACAO_AUTOMATICO(X)                                                                                   \
    TAPLICACAO_USUARIO(X)                                                                                      \
    TAPLICACAO_REVENDA(X)                                                                                      \
    TAPLICACAO_POLITICAS(X)                                                                                    \
    TAPLICACAO_AGENDA(X)                                                                                       \
    TAPLICACAO_NFE(X)                                                                                          \
    TAPLICACAO_MEMORIA(X)                                                                                      \
    TAPLICACAO_EIS(X)                                                                                          \
    TAPLICACAO_FISCAL(X)                                                                                       \
    TAPLICACAO_PDV_TEXTOS(X)                                                                                   \
    TAPLICACAO_PDV_VALORES(X)
