

/* Vul signaalgroep conversie tabel */
 /* ---------------------------- */

   convSGItoSGN[1] = 1;
   convSGItoSGN[2] = 2;


 /* Vul detector conversie tabel */
 /* ---------------------------- */

   convDTItoSGN[1] = 1;
   convDTItoDTN[1] = 1;
   convDTItoSGN[2] = 2;
   convDTItoDTN[2] = 1;
}                                                     /* convFillTables */

