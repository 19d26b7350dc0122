#pragma once

// Installs a general client module as what the session object's services read through (the first module
// created; it is taken out again when that module is destroyed).

class TdmGeral;

void InstalaDadosGeraisSessao(TdmGeral* geral);
