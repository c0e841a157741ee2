namespace app_bootstrap { int unused = 0; }
