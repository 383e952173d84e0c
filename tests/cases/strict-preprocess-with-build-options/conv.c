

/* Vul signaalgroep conversie tabel */
 /* ---------------------------- */

   convSGItoSGN[1] = 1;
   convSGItoSGN[2] = 2;


 /* Vul detector conversie tabel */
 /* ---------------------------- */

   convDTItoSGN[1] = 1;
   convDTItoDTN[1] = 1;
   convDTItoSGN[2] = 1;
   convDTItoDTN[2] = 2;
   convDTItoSGN[3] = 2;
   convDTItoDTN[3] = 1;
}                                                     /* convFillTables */

