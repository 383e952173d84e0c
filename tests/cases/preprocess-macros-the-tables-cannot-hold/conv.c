

/* Vul signaalgroep conversie tabel */
 /* ---------------------------- */

   convSGItoSGN[1] = 1;


 /* Vul detector conversie tabel */
 /* ---------------------------- */

   convDTItoSGN[1] = 1;
   convDTItoDTN[1] = 1;
   convSGItoSGN[4] = 4;
}                                                     /* convFillTables */

