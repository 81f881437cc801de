# Windows: the installer and the portable zip (filled in below).
