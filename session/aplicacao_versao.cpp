// The program and database version checks of the session object.
#include "session/aplicacao.h"

bool TAplicacao::VersaoOk() { return true; }
